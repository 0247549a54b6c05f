// The phone's dev servers run for real: the package manager through the
// user's login shell, in a process group of its own that stopping takes down
// whole, before the application is gone; only in a trusted repository.

#include "platform/process_groups.h"
#include "platform/child_process.h"
#include "relay/dev_runner.h"
#include "relay/phone_servers.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/wait_until.h"
#include "text/tools.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

// Keeps running after SIGTERM: a child that ignores it, and the script waiting.
const QString stubbornScript = u"(trap '' TERM; exec sleep 600) & touch started; sleep 600"_s;

// Each test has its own temporary folder, which holds the checkouts and also serves as the
// servers' HOME. The callbacks made by setup() capture this fixture, so a runner must not outlive
// it. The runners are locals of the test bodies and go first.
class DevRunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"npm"_s).isEmpty())
            GTEST_SKIP() << "npm is not installed";
    }

    // A checkout whose package's "dev" script is `script`.
    QString checkout(const QString& name, const QString& script)
    {
        // mkpath also succeeds when the folder exists, so a test may call checkout() twice with
        // one name to swap the script.
        QDir(top.path()).mkpath(name);
        QFile package(top.filePath(name + u"/package.json"_s));
        EXPECT_TRUE(package.open(QIODevice::WriteOnly));
        package.write(QJsonDocument(QJsonObject{{u"name"_s, name},
                                                {u"scripts"_s, QJsonObject{{u"dev"_s, script}}}})
                          .toJson());
        // The QFile closes on return and so flushes its buffer. The manifest is therefore on disk
        // before the caller can start a server.
        return top.filePath(name);
    }

    DevRunner::Setup setup()
    {
        // Trust is looked up through the fixture whenever the runner asks, so a later change of
        // the member counts. The lifetime is copied here and has to be set before setup() is
        // called.
        return {.trust = [this](const QString&) { return trust; },
                .host = [] { return u"127.0.0.1"_s; },
                // A home of its own, so the user's shell files stay out of it.
                .environment = [this] { return QStringList{u"HOME="_s + top.path(), u"PATH=/usr/bin:/bin"_s,
                                                           u"npm_config_update_notifier=false"_s}; },
                .shell = Tools::loginShell(),
                .lifetime = lifetime,
                .grace = std::chrono::milliseconds(500)};
    }

    bool running(const DevRunner& runner, const QString& folder) const
    {
        // A folder without a dev script gives no value, which counts as not running.
        const std::optional<DevScript> script = runner.devScript(folder);
        return script && script->running;
    }

    QTemporaryDir top;
    RepositoryTrust trust = RepositoryTrust::trusted;
    // Long enough that no server here reaches it, except in the test that shortens it before
    // calling setup().
    std::chrono::milliseconds lifetime = std::chrono::hours(2);
};

} // namespace

// An ignored signal stays ignored across exec, so the background sleep of the script survives
// SIGTERM. The group can only empty if stop() goes further than that once the grace of 500 ms is
// over.
TEST_F(DevRunnerTest, StoppingTakesDownTheWholeGroupEvenWhatIgnoresSigterm)
{
    DevRunner runner(setup());
    const QString app = checkout(u"app"_s, stubbornScript);
    ASSERT_TRUE(runner.start(app));
    const ChildProcess* process = runner.process(app);
    ASSERT_TRUE(process);
    // Starting again changes nothing.
    ASSERT_TRUE(runner.start(app + u"/"_s));
    // The same pointer shows that no second process was started, and that a trailing slash names
    // the same checkout.
    EXPECT_EQ(runner.process(app), process);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(app + u"/started"_s); }));
    // The runner puts the child at the head of its own group, so its pid is also the group's
    // number. It is read before stop(), after which the process object is not touched again.
    const qint32 group = process->pid();

    runner.stop(app);
    // The record changes at once, while the group may need the grace period to die, hence the wait
    // on the next line.
    EXPECT_FALSE(running(runner, app));
    EXPECT_TRUE(waitUntil([&] { return !ProcessGroups::alive(group); }));
    // A server stopped on request leaves no failure behind.
    EXPECT_EQ(runner.devScript(app), (DevScript{.command = u"npm run dev"_s, .running = false, .failed = {}}));
}

TEST_F(DevRunnerTest, EveryServerIsGoneWhenStoppingAllReturns)
{
    // Held by pointer so that the test can destroy the runner at a chosen moment and look at the
    // groups afterwards.
    auto runner = std::make_unique<DevRunner>(setup());
    QList<qint32> groups;
    for (const QString& name : {u"app"_s, u"site"_s}) {
        const QString folder = checkout(name, stubbornScript);
        ASSERT_TRUE(runner->start(folder));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(folder + u"/started"_s); }));
        // Both servers are still up when the loop ends, so stopAll() has two stubborn groups to
        // end.
        groups.append(runner->process(folder)->pid());
    }
    runner->stopAll();
    // No waitUntil here: stopAll() has to block until the groups are gone. If it merely sent
    // signals and returned, a server could outlive the application.
    for (const qint32 group : groups)
        EXPECT_FALSE(ProcessGroups::alive(group)) << group;

    // Going away stops what still runs the same way.
    const QString again = checkout(u"again"_s, stubbornScript);
    ASSERT_TRUE(runner->start(again));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(again + u"/started"_s); }));
    const qint32 group = runner->process(again)->pid();
    // The destructor must block in the same way, since the next line again checks without waiting.
    runner.reset();
    EXPECT_FALSE(ProcessGroups::alive(group));
}

TEST_F(DevRunnerTest, RecordsHowAServerThatStoppedByItselfEnded)
{
    DevRunner runner(setup());
    // The doubled backslashes reach the script as \033 and \n, and the shell's printf turns them
    // into the escape character and line breaks. Finding the bare line "one" below therefore shows
    // that the colour codes were removed.
    const QString app = checkout(u"app"_s, u"printf '\\033[32mone\\033[0m\\ntwo\\n'; exit 1"_s);
    ASSERT_TRUE(runner.start(app));
    ASSERT_TRUE(waitUntil([&] { return runner.devScript(app)->failed.has_value(); }));
    const DevScript script = *runner.devScript(app);
    EXPECT_FALSE(script.running);
    // At least "one", "two" and the closing exit line. npm may print lines of its own, so the
    // exact number is left open. The assertion also guards last() against an empty list.
    ASSERT_GE(script.failed->size(), 3);
    EXPECT_TRUE(script.failed->contains(u"one"_s));
    EXPECT_TRUE(script.failed->contains(u"two"_s));
    EXPECT_EQ(script.failed->last(), u"It stopped with exit code 1."_s);
    // The limit counts the closing exit line too.
    EXPECT_LE(script.failed->size(), 13);

    // Starting again clears the record.
    QFile(app + u"/package.json"_s).remove();
    // The new script keeps running, so no fresh failure can fill the record before it is read.
    checkout(u"app"_s, stubbornScript);
    ASSERT_TRUE(runner.start(app));
    EXPECT_EQ(runner.devScript(app)->failed, std::nullopt);
}

TEST_F(DevRunnerTest, RefusesWithoutAScriptOrATrustedRepository)
{
    const struct {
        const char* name;
        std::optional<QString> script;
        RepositoryTrust trust;
        QString refusal;
    } cases[] = {
        {"a blank script", u"  "_s, RepositoryTrust::trusted, DevRunner::noDevScript()},
        {"no package", std::nullopt, RepositoryTrust::trusted, DevRunner::noDevScript()},
        {"a repository not trusted", u"touch started"_s, RepositoryTrust::notTrusted, DevRunner::notTrusted()},
    };
    // The trust of the case has a name of its own because the fixture's member, assigned in the
    // loop, is called trust.
    for (const auto& [name, script, caseTrust, refusal] : cases) {
        trust = caseTrust;
        DevRunner runner(setup());
        // Without a script the folder is never created, so the runner meets a path that does not
        // exist.
        const QString folder = script ? checkout(QString::fromLatin1(name), *script) : top.filePath(u"none"_s);
        const auto started = runner.start(folder);
        ASSERT_FALSE(started) << name;
        EXPECT_EQ(started.error().message(), refusal) << name;
        EXPECT_FALSE(runner.process(folder)) << name;
        // devScript() may give no value at all here. The empty DevScript stands in for it, so that
        // "no script" and "a script without a failure" both pass.
        EXPECT_FALSE(runner.devScript(folder).value_or(DevScript{}).failed) << name;
    }
}

TEST_F(DevRunnerTest, AServerLeftAloneStopsAtTheEndOfItsLifetime)
{
    // This must come before setup(), which copies the value.
    lifetime = std::chrono::milliseconds(300);
    DevRunner runner(setup());
    const QString app = checkout(u"app"_s, stubbornScript);
    ASSERT_TRUE(runner.start(app));
    // Read straight after the start, while the 300 ms are still running and the process is there
    // to ask.
    const qint32 group = runner.process(app)->pid();
    ASSERT_TRUE(waitUntil([&] { return !running(runner, app); }));
    EXPECT_TRUE(waitUntil([&] { return !ProcessGroups::alive(group); }));
    // Reaching the end of the lifetime counts like a requested stop, not like a server that
    // failed.
    EXPECT_EQ(runner.devScript(app)->failed, std::nullopt);
}

// The first chunk loses its colour codes, its outer spaces and the blank line between the two
// texts. In the second, six different separators, from the vertical tab to U+0085, split seven
// letters into seven lines. The third holds just control sequences and blanks and gives an empty
// list.
TEST(DevRunnerOutput, KeepsPlainNonBlankLines)
{
    const struct {
        QString chunk;
        QStringList lines;
    } cases[] = {
        {u"\x1b[32m  VITE ready\x1b[0m in 300 ms\r\n\r\n  ➜  Local: http://localhost:5173/\n"_s,
         {u"VITE ready in 300 ms"_s, u"➜  Local: http://localhost:5173/"_s}},
        {u"a\vb\fc\rd\u2028e\u2029f\u0085g"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}},
        {u"\x1b[?25l\x1b[2K \t\n"_s, {}},
    };
    for (const auto& [chunk, lines] : cases)
        EXPECT_EQ(DevRunner::outputLines(chunk), lines) << chunk.toStdString();
}

// With the setting on, the first of the two addresses is taken. With no address to offer, the host
// falls back to loopback rather than to every interface.
TEST(DevServerHost, ListensOnTheLocalNetworkOnlyWhenTheUserLetsIt)
{
    const QList<LocalNetwork::Address> network{{u"192.168.1.20"_s, 24}, {u"10.0.0.4"_s, 8}};
    const struct {
        const char* name;
        std::optional<bool> setting;
        QList<LocalNetwork::Address> addresses;
        QString host;
    } cases[] = {
        {"never chosen", std::nullopt, network, u"127.0.0.1"_s},
        {"turned off", false, network, u"127.0.0.1"_s},
        {"turned on", true, network, u"192.168.1.20"_s},
        {"turned on without a network", true, {}, u"127.0.0.1"_s},
    };
    for (const auto& [name, setting, addresses, host] : cases) {
        QTemporaryDir folder;
        Defaults defaults(folder.filePath(u"settings.ini"_s));
        // When nothing was chosen the key stays unwritten, so the default is tested apart from a
        // stored false.
        if (setting)
            defaults.setBool(DefaultsKeys::relayServersOnNetwork, *setting);
        EXPECT_EQ(PhoneServers::serverHost(defaults, addresses), host) << name;
    }
}
