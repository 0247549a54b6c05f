/*
 * Tests pushing branches, from reading the remote's address to handing a token to git.
 * GitBranches::push runs against the local origin of GitOriginTest and returns no value on success
 * or a message on failure. The token tests put a recording script in git's place, so a push to a
 * GitHub address never leaves the machine and its arguments and environment can be read back from
 * a log. Tables and single checks cover the address parsing that decides which remotes may get a
 * token, and the last tests use the credential helper and the scratch repository directly.
 */
#include "git/git_branches.h"
#include "git/git_command.h"

#include "git_origin_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

using GitPushTest = GitOriginTest;

// With the upstream recorded in the config, later pulls and pushes of the branch know their remote
// without being told.
TEST_F(GitPushTest, PushesToALocalOriginAndSetsTheUpstream)
{
    const QString id = commitOnBranch(QStringLiteral("topic"), QStringLiteral("a"));
    // A local origin is not GitHub's, so the tokens are never tried.
    EXPECT_EQ(GitBranches::push(QStringLiteral("topic"), repo(), {QStringLiteral("secret-token")}), std::nullopt);
    EXPECT_EQ(rev(origin(), QStringLiteral("refs/heads/topic")), id);
    EXPECT_EQ(fixture.git(repo(), {QStringLiteral("config"), QStringLiteral("branch.topic.remote")}), u"origin");
}

TEST_F(GitPushTest, ReportsGitsLastLinesWhenThePushFails)
{
    // An unknown but well-formed name gets as far as git, whose own error follows the prefix. "-f"
    // is turned down earlier, as git would read it as an option.
    const auto message = GitBranches::push(QStringLiteral("no-such-branch"), repo(), {});
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith(QStringLiteral("git push failed: "))) << message->toStdString();
    EXPECT_EQ(GitBranches::push(QStringLiteral("-f"), repo(), {}),
              QStringLiteral("Couldn't push -f: it isn't a valid branch name."));
}

TEST_F(GitPushTest, APushThatHangsStopsWhenAsked)
{
    commitOnBranch(QStringLiteral("topic"), QStringLiteral("a"));
    // An origin whose helper never answers.
    fixture.git(repo(), {QStringLiteral("config"), QStringLiteral("protocol.ext.allow"), QStringLiteral("always")});
    // An ext:: address makes git run the given command as the remote's side. git does not allow
    // this transport unless configured to, hence the setting above. `sleep` never speaks the
    // protocol, so without a stop the push would wait for it.
    fixture.git(repo(), {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                         QStringLiteral("ext::sleep 60")});
    // Asked to stop before it starts: the outcome is the same whenever the
    // stop comes, as the origin never answers.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(GitBranches::push(QStringLiteral("topic"), repo(), {}, stop.get_token()),
              QStringLiteral("git push was stopped."));
}

// An address and the host expected from it; no value means the address names no host.
struct HostCase {
    const char* name;
    QString address;
    std::optional<QString> host;
};

class GitRemoteHostTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(GitRemoteHostTest, FindsTheHostOfEveryAddressForm)
{
    EXPECT_EQ(GitBranches::remoteHost(GetParam().address), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GitRemoteHostTest,
    ::testing::Values(HostCase{"https", QStringLiteral(" https://GitHub.com/o/r.git\t"), QStringLiteral("github.com")},
                      HostCase{"userAndPort", QStringLiteral("ssh://git@Host.example:2222/o/r"),
                               QStringLiteral("host.example")},
                      HostCase{"scp", QStringLiteral("git@alias:Owner/Repo.git"), QStringLiteral("alias")},
                      HostCase{"localPath", QStringLiteral("/srv/origin.git"), std::nullopt},
                      HostCase{"emptyHost", QStringLiteral("file:///srv/origin.git"), std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Both forms of address end up as one lower-case https address ending in ".git", which is added
// when absent. "group/sub/repo.git" has three pieces and gives no value. A host starting with a
// dash is refused because ssh would read it as an option.
TEST(GitHubURLTest, OnlyTwoPieceGitHubPathsBecomeHttpsAddresses)
{
    EXPECT_EQ(GitBranches::githubURL(QStringLiteral("git@github.com:Owner/Repo.git")),
              QStringLiteral("https://github.com/owner/repo.git"));
    EXPECT_EQ(GitBranches::githubURL(QStringLiteral("https://github.com/o/r")),
              QStringLiteral("https://github.com/o/r.git"));
    EXPECT_EQ(GitBranches::githubURL(QStringLiteral("https://gitlab.example/o/r.git")), std::nullopt);
    EXPECT_EQ(GitBranches::githubURL(QStringLiteral("https://github.com/group/sub/repo.git")), std::nullopt);
    EXPECT_EQ(GitBranches::sshHostName(QStringLiteral("-oProxyCommand=touch /tmp/x")), std::nullopt);
}

TEST(GitSshKeyRefusalTest, ExplainsOnlyAnAgentsRefusal)
{
    // Both texts end in the same denial; only the line about the agent's failed signing sets the
    // first apart.
    EXPECT_TRUE(GitBranches::sshKeyRefusal(QStringLiteral("sign_and_send_pubkey: signing failed: agent refused\n"
                                                          "git@github.com: Permission denied (publickey).")));
    EXPECT_EQ(GitBranches::sshKeyRefusal(QStringLiteral("git@github.com: Permission denied (publickey).")),
              std::nullopt);
}

// A git that records every call (arguments and environment) and then runs the
// real git, except that a push only records and succeeds.
class GitTokenPushTest : public GitOriginTest {
protected:
    void SetUp() override
    {
        GitOriginTest::SetUp();
        // Found before the script is written, as its path goes into the script's last line.
        const auto real = GitCommand::locate();
        ASSERT_TRUE(real);
        fakeGit = fixture.path(QStringLiteral("fake-git"));
        log = fixture.path(QStringLiteral("calls.log"));
        QFile script(fakeGit);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Arguments are logged one per line, so a test can look for a whole argument between two
        // newlines. %1 is the log and %2 the real git; giving both to a single arg() call fills
        // them in one pass, so a path that itself contains "%2" stays as it is. The log is only
        // appended to and holds all calls of one test in order.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "{ echo '--- call'; printf '%s\\n' \"$@\"; echo '--- env'; env; } >> '%1'\n"
                                    "for a in \"$@\"; do [ \"$a\" = push ] && exit 0; done\n"
                                    "exec '%2' \"$@\"\n")
                         .arg(log, *real)
                         .toUtf8());
        // Closing writes out what is still buffered; the script must be complete and executable
        // before it is run.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Gives an empty string when the log cannot be opened, which is the case as long as the script
    // has not run.
    QString calls() const
    {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString fakeGit;
    QString log;
};

TEST_F(GitTokenPushTest, TheTokenTravelsOnlyInTheHelpersEnvironment)
{
    const QString token = QStringLiteral("ghp_secretTOKEN123");
    // Switched on so that the push has something to strip: with these set, git writes details of
    // its work and its HTTP traffic to its output.
    qputenv("GIT_TRACE", "1");
    qputenv("GIT_CURL_VERBOSE", "1");
    // A temporary folder of this test's own: other tests running beside it
    // push with tokens too, and their helpers' folders must not count here.
    QTemporaryDir scratch;
    const QByteArray formerTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", scratch.path().toUtf8());
    // The result is kept and checked only after the environment is restored, since a failing
    // ASSERT returns at once and would leave the changed variables to later tests.
    const bool pushed = GitBranches::pushWithToken(token, QStringLiteral("https://github.com/o/r.git"),
                                                   QStringLiteral("main"), repo(), fakeGit);
    if (formerTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", formerTemp);
    qunsetenv("GIT_TRACE");
    qunsetenv("GIT_CURL_VERBOSE");
    ASSERT_TRUE(pushed);

    const QStringList recorded = calls().split(QStringLiteral("--- call\n"), Qt::SkipEmptyParts);
    qsizetype pushes = 0;
    for (const QString& call : recorded) {
        // One record is the arguments, the "--- env" line and the environment. Cutting there lets
        // each half be checked by itself.
        const QString arguments = call.section(QStringLiteral("--- env\n"), 0, 0);
        const QString environment = call.section(QStringLiteral("--- env\n"), 1);
        // Holds for all recorded calls, not just the push, because other processes can read a
        // command line.
        EXPECT_FALSE(arguments.contains(token)) << arguments.toStdString();
        // The leading newline means "push" is found only after at least one other argument.
        if (!arguments.contains(QStringLiteral("\npush\n")))
            continue;
        ++pushes;
        EXPECT_TRUE(environment.contains(QStringLiteral("TAVRIN_PUSH_TOKEN=") + token));
        EXPECT_FALSE(environment.contains(QStringLiteral("GIT_TRACE=")));
        EXPECT_FALSE(environment.contains(QStringLiteral("GIT_CURL_VERBOSE=")));
        EXPECT_TRUE(arguments.contains(QStringLiteral("https://github.com/o/r.git")));
    }
    // Without this count the loop would also pass if no push had been recorded.
    EXPECT_EQ(pushes, 1);

    // The push is recorded locally; no config file ever sees the token.
    EXPECT_EQ(rev(repo(), QStringLiteral("refs/remotes/origin/main")), first);
    EXPECT_EQ(fixture.git(repo(), {QStringLiteral("config"), QStringLiteral("branch.main.merge")}), u"refs/heads/main");
    QFile config(repo() + QStringLiteral("/.git/config"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_FALSE(config.readAll().contains(token.toUtf8()));
    // The push works in a temporary folder, which must be gone again by the time pushWithToken
    // returns.
    EXPECT_TRUE(QDir(scratch.path()).entryList({QStringLiteral("tavrin-push-*")}, QDir::Dirs).isEmpty());
}

// The host has to be github.com as a whole: it may not merely begin the name, nor stand before an
// "@", where it is a user name. "--all" would be an option to git, and a newline in the token
// would start a new field in the helper's line-based answer. The empty log proves that these were
// turned down before git was called.
TEST_F(GitTokenPushTest, RefusesOtherHostsPlainHttpAndUnsafeInputsBeforeGitRuns)
{
    for (const QString& url :
         {QStringLiteral("http://github.com/o/r.git"), QStringLiteral("https://example.com/o/r.git"),
          QStringLiteral("https://github.com.evil.example/o/r.git"),
          QStringLiteral("https://github.com@evil.example/o/r.git")}) {
        EXPECT_FALSE(GitBranches::pushWithToken(QStringLiteral("t"), url, QStringLiteral("main"), repo(), fakeGit))
            << url.toStdString();
    }
    EXPECT_FALSE(GitBranches::pushWithToken(QStringLiteral("t"), QStringLiteral("https://github.com/o/r.git"),
                                            QStringLiteral("--all"), repo(), fakeGit));
    EXPECT_FALSE(GitBranches::pushWithToken(QStringLiteral("t\nhost=x"), QStringLiteral("https://github.com/o/r.git"),
                                            QStringLiteral("main"), repo(), fakeGit));
    EXPECT_EQ(calls(), QString());
}

// The helper itself, asked by the real git the way a push would ask it.
TEST(GitTokenHelperTest, AnswersOnlyForGitHubOverHttps)
{
    const auto git = GitCommand::locate();
    ASSERT_TRUE(git);
    const Tools::Environment environment = GitBranches::tokenPushEnvironment(QStringLiteral("tok123"));
    // `git credential fill` reads key=value lines up to a blank line and prints the completed
    // credential. A run that fails to produce output counts as an empty answer.
    const auto fill = [&](const QByteArray& request) {
        const auto output = Tools::run(*git, {.arguments = {QStringLiteral("credential"), QStringLiteral("fill")},
                                              .input = request,
                                              .environment = environment,
                                              .limit = 10s});
        return output ? output->stdout : QString();
    };
    // This check also gives the two below their meaning: they would pass on an empty answer, so
    // the helper must first be seen to work.
    EXPECT_TRUE(fill("protocol=https\nhost=github.com\n\n").contains(QStringLiteral("password=tok123\n")));
    EXPECT_FALSE(fill("protocol=https\nhost=example.com\n\n").contains(QStringLiteral("tok123")));
    EXPECT_FALSE(fill("protocol=http\nhost=github.com\n\n").contains(QStringLiteral("tok123")));
}

TEST_F(GitPushTest, ScratchRepositoryIsPrivateBorrowsObjectsAndKeepsShallow)
{
    const auto git = GitCommand::locate();
    ASSERT_TRUE(git);
    const QString common = repo() + QStringLiteral("/.git");
    // The shallow file lists commits whose parents are absent on purpose. A repository that
    // borrows the objects without this list would go looking for those parents.
    fixture.write(common + QStringLiteral("/shallow"), first.toUtf8() + "\n");

    const auto scratch = GitBranches::makeScratchRepository(common, *git);
    ASSERT_TRUE(scratch);
    EXPECT_TRUE(QFileInfo(*scratch).fileName().startsWith(QStringLiteral("tavrin-push-")));
    // Masking leaves just the three bits that must be off; the owner's own rights are not
    // compared.
    EXPECT_EQ(QFileInfo(*scratch).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    // The new repository has made no commit, so git can find this one only through the borrowed
    // objects.
    EXPECT_EQ(fixture.git(*scratch, {QStringLiteral("cat-file"), QStringLiteral("-t"), first}), u"commit");
    EXPECT_TRUE(QFileInfo::exists(*scratch + QStringLiteral("/shallow")));

    // Whoever makes a scratch repository also has to remove it, contents included.
    GitBranches::removeScratchRepository(*scratch);
    EXPECT_FALSE(QFileInfo::exists(*scratch));
}

} // namespace
