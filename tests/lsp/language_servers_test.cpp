#include "lsp/language_servers.h"
#include "lsp/tool_environment.h"

#include "lsp_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace Qt::StringLiterals;
using Failure = LanguageToolInstaller::Failure;

namespace {

// The servers of a temporary root, started from a scripted fake server. The
// locate step can be held until the test releases it.
class LanguageServersTest : public testing::Test {
protected:
    explicit LanguageServersTest(const QByteArray& script = {}) : fake(script) {}

    void SetUp() override
    {
        servers.locate = [this](const LanguageServerSpec&, const QString&, const std::function<void()>& onFetch,
                                RepositoryTrust) -> std::expected<LanguageServerLaunch, Failure> {
            ++locates;
            if (fetches) {
                lastOnFetch = onFetch;
                onFetch();
            }
            if (hold)
                released.wait();
            if (failure)
                return std::unexpected(*failure);
            return LanguageServerLaunch{u"/fake"_s, {}, {}, nullptr};
        };
        servers.makeTransport = [this](const LanguageServerLaunch&, const QString&) -> std::unique_ptr<LSPTransport> {
            ++processes;
            return fake.transport();
        };
        servers.onChange = [this] { ++changes; };
    }

    void TearDown() override
    {
        if (hold)
            release.set_value();
        servers.stopAll();
        // No locate step may outlive the fixture it reports to.
        QThreadPool::globalInstance()->waitForDone();
    }

    // Asks for the server of a path and waits for the answer.
    LanguageServer* ask(const QString& path)
    {
        std::optional<LanguageServer*> answer;
        servers.server(path, [&](LanguageServer* server) { answer = server; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(nullptr);
    }

    void holdLocate() { hold = true; }

    QTemporaryDir root;
    FakeServer fake;
    RepositoryTrust trust = RepositoryTrust::trusted;
    LanguageServers servers{root.path(), [this] { return trust; }};
    std::atomic<int> locates = 0;
    int processes = 0;
    int changes = 0;
    bool fetches = false;
    std::function<void()> lastOnFetch;
    std::optional<Failure> failure;

    bool hold = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

TEST_F(LanguageServersTest, TwoFilesOfOneSpecShareOneStart)
{
    std::optional<LanguageServer*> first;
    std::optional<LanguageServer*> second;
    servers.server(u"src/a.ts"_s, [&](LanguageServer* server) { first = server; });
    servers.server(u"src/b.tsx"_s, [&](LanguageServer* server) { second = server; });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(processes, 1);
    EXPECT_EQ(locates, 1);
    EXPECT_EQ(servers.readyServer(u"c.js"_s), *first);
    EXPECT_EQ((*first)->state().phase, LanguageServer::Phase::running);
}

TEST_F(LanguageServersTest, AFileWithoutASpecGetsNothingAndChangesNothing)
{
    std::optional<LanguageServer*> answer;
    servers.server(u"Makefile"_s, [&](LanguageServer* server) { answer = server; });
    ASSERT_TRUE(answer.has_value()); // known at once
    EXPECT_EQ(*answer, nullptr);
    EXPECT_EQ(locates, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(servers.note(u"Makefile"_s), std::nullopt);
}

TEST_F(LanguageServersTest, AnUntrustedRepositoryGetsNoServerAndFetchesNothing)
{
    trust = RepositoryTrust::notTrusted;
    EXPECT_EQ(ask(u"a.ts"_s), nullptr);
    EXPECT_EQ(locates, 0);
    EXPECT_EQ(processes, 0);
}

TEST_F(LanguageServersTest, TrustWithdrawnWhileTheToolIsFetchedStartsNoProcess)
{
    holdLocate();
    std::optional<LanguageServer*> answer;
    servers.server(u"a.ts"_s, [&](LanguageServer* server) { answer = server; });
    ASSERT_TRUE(waitUntil([&] { return locates == 1; }));
    trust = RepositoryTrust::notTrusted;
    release.set_value();
    hold = false;
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, nullptr);
    EXPECT_EQ(processes, 0);
    EXPECT_EQ(servers.note(u"a.ts"_s), std::nullopt);
}

TEST_F(LanguageServersTest, AStartCancelledByStopAllAfterItsLocateNeverLaunches)
{
    holdLocate();
    std::optional<LanguageServer*> answer;
    servers.server(u"a.ts"_s, [&](LanguageServer* server) { answer = server; });
    ASSERT_TRUE(waitUntil([&] { return locates == 1; }));
    servers.stopAll();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, nullptr);
    release.set_value();
    hold = false;
    // The located launch comes back to an object that no longer waits for it.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(processes, 0);
    EXPECT_EQ(servers.readyServer(u"a.ts"_s), nullptr);
}

TEST_F(LanguageServersTest, FetchingIsShownOnlyWhileTheStartRuns)
{
    holdLocate();
    fetches = true;
    std::optional<LanguageServer*> answer;
    servers.server(u"style.css"_s, [&](LanguageServer* server) { answer = server; });
    ASSERT_TRUE(waitUntil([&] { return servers.fetching().contains(u"css"_s); }));
    release.set_value();
    hold = false;
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_NE(*answer, nullptr);
    EXPECT_TRUE(servers.fetching().isEmpty());

    // A late word from a start that has ended changes nothing.
    const int changesBefore = changes;
    lastOnFetch();
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_TRUE(servers.fetching().isEmpty());
    EXPECT_EQ(changes, changesBefore);
}

TEST_F(LanguageServersTest, AProgramThatCantBeHadLeavesANoteUntilRetried)
{
    failure = Failure::install(u"offline"_s);
    EXPECT_EQ(ask(u"index.php"_s), nullptr);
    EXPECT_EQ(
        servers.note(u"index.php"_s)->toStdString(),
        "PHP is checked for syntax only: its language server couldn't be had — npm couldn't install it (offline).");
    EXPECT_GE(changes, 1);

    std::optional<LanguageServer*> again;
    servers.server(u"other.php"_s, [&](LanguageServer* server) { again = server; });
    ASSERT_TRUE(again.has_value()); // unavailable: answered at once
    EXPECT_EQ(*again, nullptr);
    EXPECT_EQ(locates, 1);

    failure.reset();
    servers.allowRestart(u"index.php"_s);
    EXPECT_EQ(servers.note(u"index.php"_s), std::nullopt);
    EXPECT_NE(ask(u"index.php"_s), nullptr);
    EXPECT_EQ(locates, 2);
}

TEST_F(LanguageServersTest, StopAllLeavesNoNoteAndNoCount)
{
    LanguageServer* server = ask(u"a.ts"_s);
    ASSERT_NE(server, nullptr);
    const QPointer<LanguageServer> stopped(server);
    servers.stopAll();
    EXPECT_EQ(servers.readyServer(u"a.ts"_s), nullptr);
    EXPECT_EQ(servers.note(u"a.ts"_s), std::nullopt);
    // The polite shutdown reaches the server before its process goes.
    EXPECT_TRUE(waitUntil([&] { return !fake.received(u"exit"_s).isEmpty(); }));
    EXPECT_EQ(fake.received(u"shutdown"_s).size(), 1);
    EXPECT_NE(ask(u"a.ts"_s), nullptr);
    EXPECT_EQ(processes, 2);
}

TEST_F(LanguageServersTest, DiagnosticsArriveWithPathsInsideTheRoot)
{
    QList<std::pair<QString, QList<SyntaxIssue>>> delivered;
    servers.onDiagnostics = [&](const QString& path, const LanguageServer::Issues& issues) {
        delivered.append({path, issues.kept});
    };
    const QUrl inside = QUrl::fromLocalFile(root.filePath(u"src/App.ts"_s));
    const QByteArray diagnostic =
        R"({"range":{"start":{"line":2,"character":4},"end":{"line":2,"character":6}},"message":"nope","severity":1})";
    for (const QUrl& url : {QUrl::fromLocalFile(u"/elsewhere/x.ts"_s), inside}) {
        QFile script(fake.folder() + u"/script"_s);
        ASSERT_TRUE(script.open(QIODevice::Append));
        script.write("initialized send "
                     "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":\"" +
                     url.toEncoded() + "\",\"diagnostics\":[" + diagnostic + "]}}\n");
    }
    ASSERT_NE(ask(u"a.ts"_s), nullptr);
    // The server sends the one outside the root first, on the same stream:
    // by the time the one inside is delivered, the other has been read.
    ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }));
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].first, u"src/App.ts"_s);
    ASSERT_EQ(delivered[0].second.size(), 1);
    EXPECT_EQ(delivered[0].second[0].line, 3);
}

// A server the client did not ask to stop has stopped unexpectedly, whether
// it crashed or exited cleanly: each stop is noted and counted, three block
// restarts until the user tries again.
struct UnaskedStop {
    std::string name;
    QByteArray script;
    QString note;
};

class LanguageServersStopTest : public LanguageServersTest, public testing::WithParamInterface<UnaskedStop> {
protected:
    LanguageServersStopTest() : LanguageServersTest(GetParam().script) {}
};

TEST_P(LanguageServersStopTest, ThreeUnaskedStopsBlockRestartsUntilRetry)
{
    for (int stop = 1; stop <= LanguageServers::stopsBeforeBlocking; ++stop) {
        std::optional<LanguageServer*> answer;
        servers.server(u"a.ts"_s, [&](LanguageServer* server) { answer = server; });
        ASSERT_TRUE(waitUntil([&] {
            return answer.has_value() && servers.note(u"a.ts"_s).has_value() &&
                   servers.readyServer(u"a.ts"_s) == nullptr && processes == stop;
        })) << "stop "
            << stop;
        EXPECT_EQ(servers.note(u"a.ts"_s)->toStdString(), GetParam().note.toStdString());
    }

    std::optional<LanguageServer*> blocked;
    servers.server(u"a.ts"_s, [&](LanguageServer* server) { blocked = server; });
    ASSERT_TRUE(blocked.has_value()); // answered at once
    EXPECT_EQ(*blocked, nullptr);
    EXPECT_EQ(processes, 3);
    EXPECT_TRUE(servers.note(u"a.ts"_s).has_value());

    servers.allowRestart(u"a.ts"_s);
    EXPECT_EQ(servers.note(u"a.ts"_s), std::nullopt);
    std::optional<LanguageServer*> retried;
    servers.server(u"a.ts"_s, [&](LanguageServer* server) { retried = server; });
    ASSERT_TRUE(waitUntil([&] { return retried.has_value(); }));
    EXPECT_EQ(processes, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanguageServersStopTest,
    testing::Values(UnaskedStop{"ACrash", "initialized exit 3 segfault in the checker\n",
                                u"TypeScript's language server stopped — segfault in the checker"_s},
                    UnaskedStop{"ACleanExit", "initialized exit 0 finished\n",
                                u"TypeScript's language server stopped — It exited on its own."_s},
                    UnaskedStop{"HalfAFrameThenACleanExit",
                                "initialized raw Content-Length: 90\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\n"
                                "initialized exit 0\n",
                                u"TypeScript's language server stopped — It exited on its own."_s}),
    [](const auto& info) { return info.param.name; });

struct PathCase {
    std::string name;
    QString document; // "<root>" stands for the root's path
    std::optional<QString> relative;
};

class LanguageServersRelativePath : public testing::TestWithParam<PathCase> {};

TEST_P(LanguageServersRelativePath, MakesDocumentPathsRelativeToTheRoot)
{
    QTemporaryDir scratch;
    const QString root = scratch.filePath(u"Repo"_s);
    ASSERT_TRUE(QDir().mkpath(root + u"/src"_s));
    ASSERT_TRUE(QFile::link(root, scratch.filePath(u"link"_s)));
    QFile(root + u"/src/App.ts"_s).open(QIODevice::WriteOnly);
    const LanguageServers servers(root, [] { return RepositoryTrust::trusted; });
    QString document = GetParam().document;
    document.replace(u"<scratch>"_s, scratch.path());
    EXPECT_EQ(servers.relativePath(QUrl::fromLocalFile(document)), GetParam().relative);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanguageServersRelativePath,
    testing::Values(PathCase{"Inside", u"<scratch>/Repo/src/App.ts"_s, u"src/App.ts"_s},
                    PathCase{"Unclean", u"<scratch>/Repo/src/../src/./App.ts"_s, u"src/App.ts"_s},
                    PathCase{"OtherLetterCaseIsAnotherFolder", u"<scratch>/repo/src/App.ts"_s, std::nullopt},
                    PathCase{"SiblingWithTheSamePrefix", u"<scratch>/Repo2/x.ts"_s, std::nullopt},
                    PathCase{"TheRootItself", u"<scratch>/Repo"_s, std::nullopt},
                    PathCase{"ThroughASymbolicLink", u"<scratch>/link/src/App.ts"_s, u"src/App.ts"_s}),
    [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// Passes everything on to the fake server's transport and notes what the
// client wrote and when it stopped the transport.
class RecordingTransport final : public LSPTransport {
public:
    RecordingTransport(std::unique_ptr<LSPTransport> inner, QList<QByteArray>& log)
        : m_inner(std::move(inner)), m_log(log)
    {}

    std::expected<void, QString> start(DataHandler onData, EndHandler onEnd) override
    {
        return m_inner->start(std::move(onData), std::move(onEnd));
    }
    void send(const QByteArray& bytes) override
    {
        m_log.append(bytes);
        m_inner->send(bytes);
    }
    void stop() override
    {
        m_log.append("<stop>");
        m_inner->stop();
    }

private:
    std::unique_ptr<LSPTransport> m_inner;
    QList<QByteArray>& m_log;
};

TEST_F(LanguageServersTest, AtQuitEveryServerIsToldToExitWithoutWaiting)
{
    QList<QByteArray> written;
    servers.makeTransport = [&](const LanguageServerLaunch&, const QString&) -> std::unique_ptr<LSPTransport> {
        return std::make_unique<RecordingTransport>(fake.transport(), written);
    };
    // Each end takes its server out of the table being walked: none is skipped.
    QList<std::shared_ptr<LSPConnection>> connections;
    for (const QString& path : {u"a.ts"_s, u"b.css"_s, u"c.php"_s, u"d.html"_s}) {
        LanguageServer* server = ask(path);
        ASSERT_NE(server, nullptr) << path.toStdString();
        connections.append(server->connection());
    }
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    for (const std::shared_ptr<LSPConnection>& connection : connections)
        EXPECT_TRUE(connection->hasEnded());
    ASSERT_GE(written.size(), 2);
    EXPECT_EQ(written.last(), "<stop>");
    EXPECT_TRUE(written[written.size() - 2].endsWith(R"({"jsonrpc":"2.0","method":"exit"})") ||
                written[written.size() - 2].endsWith(R"({"method":"exit","jsonrpc":"2.0"})"))
        << written[written.size() - 2].toStdString();
    for (const QByteArray& bytes : written)
        EXPECT_FALSE(bytes.contains("\"shutdown\""));
}

} // namespace

namespace {

// The real CSS server from the test peers through the default process
// transport: started once for two files, shut down politely by stopAll.
TEST(LanguageServersWithARealServer, StartsTheLocatedProgramInTheRootAndStopsIt)
{
    const QString program = QStringLiteral(TAVRIN_TEST_PEERS) + u"/.bin/vscode-css-language-server"_s;
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "vscode-css-language-server is not installed in " << TAVRIN_TEST_PEERS;
    QTemporaryDir root;
    LanguageServers servers(root.path(), [] { return RepositoryTrust::trusted; });
    servers.locate = [&](const LanguageServerSpec& spec, const QString&, const std::function<void()>&,
                         RepositoryTrust) -> std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure> {
        return LanguageServerLaunch{program, spec.arguments, toolEnvironment(program), spec.initializationOptions};
    };
    std::optional<LanguageServer*> first;
    std::optional<LanguageServer*> second;
    servers.server(u"a.css"_s, [&](LanguageServer* server) { first = server; });
    servers.server(u"theme/b.less"_s, [&](LanguageServer* server) { second = server; });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ((*first)->command(), u"vscode-css-language-server"_s);
    EXPECT_TRUE((*first)->hasCapability(u"completionProvider"_s));
    EXPECT_EQ(servers.readyServer(u"c.scss"_s), *first);

    const std::shared_ptr<LSPConnection> connection = (*first)->connection();
    servers.stopAll();
    EXPECT_EQ(servers.readyServer(u"a.css"_s), nullptr);
    EXPECT_TRUE(waitUntil([&] { return connection->hasEnded(); }));
    EXPECT_EQ(servers.note(u"a.css"_s), std::nullopt);
}

} // namespace
