/*
 * Runs the guard script against real git repositories and checks which commands it lets through.
 * The script gets a tool call as JSON on standard input and judges it by the folder it runs in:
 * status 0 without a word lets the call pass, status 2 with a text on standard error refuses it.
 * guard() runs the script on raw input, guardCommand() wraps a command in JSON, and refused()
 * reduces the answer to what was refused. The tests cover the default branch, other places, and
 * input or surroundings that keep the guard from checking.
 */
#include "agents/branch_guard.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The guard written once, and repositories made with the real git: a clone
// whose origin's HEAD points at main.
class BranchGuardTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_script = AgentHandoff::writeBranchGuard();
        // The commit has to come before the clone: cloning an empty repository would give neither
        // a main branch to stand on nor an origin/main.
        m_git.init(m_git.path(u"origin"_s));
        m_git.write(u"origin/README"_s, "hello\n");
        m_git.commit(m_git.path(u"origin"_s));
        m_git.git(m_git.root(), {u"clone"_s, u"--quiet"_s, u"origin"_s, u"work"_s});
    }

    struct Outcome {
        int status = -1;
        QString said;
    };

    Outcome guard(const QString& folder, const QByteArray& input, const QString& path = u"/usr/bin:/bin"_s) const
    {
        QProcess shell;
        shell.setWorkingDirectory(folder);
        // Starts empty and takes only the fixture's variables, so the environment of whoever runs
        // the tests does not leak in.
        QProcessEnvironment environment;
        for (const auto& [name, value] : GitFixture::environment().asKeyValueRange())
            environment.insert(name, value);
        // Set after the loop so that it replaces any PATH from the fixture; one test depends on
        // that to hide git.
        environment.insert(u"PATH"_s, path);
        shell.setProcessEnvironment(environment);
        shell.start(u"/bin/sh"_s, {m_script});
        shell.write(input);
        // Marks the end of the input, without which a script that reads it all would keep waiting.
        shell.closeWriteChannel();
        shell.waitForFinished();
        return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardError())};
    }

    Outcome guardCommand(const QString& folder, const QString& command) const
    {
        // The description mentions "git commit" in every call. The commands that pass show that
        // only the command itself is judged.
        const QJsonObject call{{u"tool_name"_s, u"Bash"_s},
                               {u"tool_input"_s,
                                QJsonObject{{u"command"_s, command}, {u"description"_s, u"git commit everything"_s}}}};
        return guard(folder, QJsonDocument(call).toJson(QJsonDocument::Compact));
    }

    // The refused text, or empty when the guard lets the command through.
    QString refused(const QString& folder, const QString& command) const
    {
        const Outcome outcome = guardCommand(folder, command);
        // Letting through means both status 0 and silence; a message with status 0 goes on to fail
        // the check below.
        if (outcome.status == 0 && outcome.said.isEmpty())
            return {};
        EXPECT_EQ(outcome.status, 2) << command.toStdString();
        const QString lead = u"Tavrin keeps agents off "_s;
        EXPECT_TRUE(outcome.said.startsWith(lead)) << outcome.said.toStdString();
        // Cuts out what stands between the first colon and the closing words: "Tavrin keeps agents
        // off main: git push is refused here." gives "git push".
        const qsizetype from = outcome.said.indexOf(u": "_s) + 2;
        return outcome.said.mid(from, outcome.said.indexOf(u" is refused here."_s) - from);
    }

    QString work() const { return m_git.path(u"work"_s); }

    GitFixture m_git;
    QString m_script;
};

TEST_F(BranchGuardTest, OnTheDefaultBranchOnlyReadingAndFastForwardsPass)
{
    // An empty second text means the command passes. Words are found behind paths, quotes,
    // options, line continuations and nested substitutions, and "echo git commit" is refused
    // although it only prints; "recommit" is no git command and passes. Pull and merge need
    // --ff-only and may only follow origin/main. "--rebase" undoes --ff-only, and "@{u}" passes as
    // the clone's main follows origin/main.
    const struct {
        QString command;
        QString refused;
    } cases[] = {
        {u"git commit -m x"_s, u"git commit"_s},
        {u"echo git commit"_s, u"git commit"_s},
        {u"cd sub && git -C .. push"_s, u"git push"_s},
        {u"git -c user.name=x commit"_s, u"git commit"_s},
        {u"/usr/bin/git stash"_s, u"git stash"_s},
        {u"ls $(git checkout -b x)"_s, u"git checkout"_s},
        {u"echo $(echo $(git reset --hard))"_s, u"git reset"_s},
        {u"echo `git rebase main`"_s, u"git rebase"_s},
        {u"git \\\n  commit"_s, u"git commit"_s},
        {u"\"git\" 'switch' x"_s, u"git switch"_s},
        {u"true; git cherry-pick abc"_s, u"git cherry-pick"_s},
        {u"git branch -D old"_s, u"git branch -D"_s},
        {u"git branch -Mf a b"_s, u"git branch -Mf"_s},
        {u"git branch --force x"_s, u"git branch --force"_s},
        {u"git branch -d old"_s, QString()},
        {u"git branch"_s, QString()},
        {u"git pull"_s, u"git pull without --ff-only"_s},
        {u"git pull --ff-only --rebase"_s, u"git pull without --ff-only"_s},
        {u"git pull --ff-only upstream main"_s, u"git pull of anything but origin/main"_s},
        {u"git pull --ff-only"_s, QString()},
        {u"git pull --ff-only origin"_s, QString()},
        {u"git pull --ff-only origin main"_s, QString()},
        {u"git merge --ff-only feature"_s, u"git merge of anything but origin/main"_s},
        {u"git merge feature"_s, u"git merge without --ff-only"_s},
        {u"git merge --ff-only origin/main"_s, QString()},
        {u"git merge --ff-only @{u}"_s, QString()},
        {u"git status && git log --oneline && git diff && git fetch && git show"_s, QString()},
        {u"npm run release"_s, QString()},
        {u"git tag v1.2.0"_s, QString()},
        {u"grep -r recommit src"_s, QString()},
    };
    for (const auto& each : cases)
        EXPECT_EQ(refused(work(), each.command), each.refused) << each.command.toStdString();
}

TEST_F(BranchGuardTest, TheRefusalSaysWhatToDoInstead)
{
    const Outcome outcome = guardCommand(work(), u"git push"_s);
    EXPECT_EQ(outcome.status, 2);
    // The whole text is compared, down to its line break, as it is what tells the agent how to go
    // on.
    EXPECT_EQ(outcome.said,
              u"Tavrin keeps agents off main: git push is refused here. On main you can read, plan and ship what's "
              "already there (git pull --ff-only, then the repository's own release script), but not commit, push or "
              "move the checkout to another branch. For changes, file a task with Tavrin's create_task and start it "
              "with hand_to_agent: it gets a branch and worktree of its own, and comes back to the person as a pull "
              "request.\n"_s);
}

TEST_F(BranchGuardTest, OffTheDefaultBranchAndOutsideRepositoriesAllPass)
{
    m_git.git(work(), {u"switch"_s, u"--quiet"_s, u"-c"_s, u"feature-x"_s});
    // These commands are all refused on main, so passing here is owed to the branch alone.
    for (const QString& command : {u"git commit -m x"_s, u"git push"_s, u"git branch -D old"_s, u"git pull"_s})
        EXPECT_EQ(refused(work(), command), QString()) << command.toStdString();

    QTemporaryDir plain;
    EXPECT_EQ(refused(plain.path(), u"git commit -m x"_s), QString());
    // A detached checkout stands on no branch.
    m_git.git(work(), {u"checkout"_s, u"--quiet"_s, u"--detach"_s, u"main"_s});
    EXPECT_EQ(refused(work(), u"git commit -m x"_s), QString());
}

TEST_F(BranchGuardTest, WithoutOriginsHeadALocalMasterIsGuarded)
{
    // Not a clone, so there is no origin/HEAD to name the default branch, and the branch called
    // master is taken for it.
    const QString repository = m_git.path(u"old"_s);
    m_git.init(repository);
    m_git.commit(repository);
    m_git.git(repository, {u"branch"_s, u"-m"_s, u"master"_s});
    EXPECT_EQ(refused(repository, u"git commit -m x"_s), u"git commit"_s);
    // The branch to follow is named after the guarded one, even though this repository has no
    // origin.
    EXPECT_EQ(refused(repository, u"git merge --ff-only origin/main"_s), u"git merge of anything but origin/master"_s);
}

TEST_F(BranchGuardTest, OnAGuardedCheckoutWhatCannotBeCheckedIsRefused)
{
    // A search path with the shell's tools but no git.
    QTemporaryDir noGit;
    // Only cat and awk are linked in, so the script can read its input but cannot ask git about
    // the branch.
    for (const char* tool : {"cat", "awk"})
        ASSERT_TRUE(QFile::link(u"/usr/bin/"_s + QLatin1StringView(tool), noGit.filePath(QLatin1StringView(tool))));
    const struct {
        const char* name;
        QByteArray input;
        QString path;
        int status;
    } cases[] = {
        {"not JSON", "git commit, but not JSON", u"/usr/bin:/bin"_s, 2},
        {"no command", R"({"tool_input":{"description":"git"}})", u"/usr/bin:/bin"_s, 2},
        {"cut short", R"({"tool_input":{"command":"git commit)", u"/usr/bin:/bin"_s, 2},
        {"escaped words", R"({"tool_input":{"command":"\u0067it\tpush"},"description":"git"})", u"/usr/bin:/bin"_s, 2},
        {"no git here", R"({"tool_input":{"command":"git status"}})", noGit.path(), 2},
        {"no git in the input", "ls -la", noGit.path(), 0},
        {"reading", R"({"tool_input":{"command":"git status"},"other":[1,2.5e3,true,null,{"a":"\"}"}]})",
         u"/usr/bin:/bin"_s, 0},
    };
    for (const auto& each : cases) {
        const Outcome outcome = guard(work(), each.input, each.path);
        EXPECT_EQ(outcome.status, each.status) << each.name << ": " << outcome.said.toStdString();
    }
    // Escapes in the JSON are read as the characters they stand for.
    EXPECT_TRUE(guard(work(), cases[3].input).said.contains(u"git push is refused here"_s));
}

} // namespace
