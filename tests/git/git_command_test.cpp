/*
 * Tests how git is started and how a finished run becomes one message for the user. The
 * parameterized cases feed made-up outputs to GitCommand::result without running anything. The
 * others start real git, or a small shell script in its place, in a repository with one commit,
 * and look at the output, the typed error or the traces left on disk. Two tests go through
 * SourceControl to show that its commands are shielded from the repository's hooks and from
 * inherited GIT_ variables as well.
 */
#include "git/git_command.h"
#include "git/source_control.h"

#include "source_control_environment.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One run's outcome, either output or a typed error, and the result it has to condense to; `name`
// becomes the test's name.
struct CondenseCase {
    std::string name;
    std::expected<Tools::Output, GitError> output;
    GitCommand::Result expected;
};

class GitCommandResult : public testing::TestWithParam<CondenseCase> {};

TEST_P(GitCommandResult, CondensesARunIntoOneMessage)
{
    EXPECT_EQ(GitCommand::result(GetParam().output), GetParam().expected);
}

// Hint lines and blank lines are dropped, the rest trimmed, and the last three joined with spaces:
// one, two, three, four, five gives "three four five". Standard output is used only when standard
// error is completely empty. Three spaces therefore still count as standard error, and since no
// line survives the trimming, the message names the status instead of "from stdout". Status 0 is
// success whatever standard error holds.
INSTANTIATE_TEST_SUITE_P(
    Runs, GitCommandResult,
    testing::Values(
        CondenseCase{"TimeOut", std::unexpected(GitError::timedOut(u"git fetch"_s)),
                     GitCommand::Result::failure(u"git fetch took too long and was stopped."_s)},
        CondenseCase{"SuccessIgnoresStandardError", Tools::Output{.stderr = u"warning: something\n"_s, .status = 0},
                     GitCommand::Result::success()},
        CondenseCase{"OnlyHintsAndBlankLinesGiveTheStatus",
                     Tools::Output{.stderr = u"hint: one\n\n  hint: two\n\t\n"_s, .status = 1},
                     GitCommand::Result::failure(u"git stopped with status 1."_s)},
        CondenseCase{"SpacesOnlyStandardErrorIsStillUsed",
                     Tools::Output{.stdout = u"from stdout"_s, .stderr = u"   "_s, .status = 128},
                     GitCommand::Result::failure(u"git stopped with status 128."_s)},
        CondenseCase{"EmptyStandardErrorFallsBackToStandardOutput",
                     Tools::Output{.stdout = u"nothing to commit\n"_s, .status = 1},
                     GitCommand::Result::failure(u"nothing to commit"_s)},
        CondenseCase{"LastThreeTrimmedLinesJoined",
                     Tools::Output{.stderr = u"one\ntwo\n\tthree \nhint: skip\nfour\n  five\n"_s, .status = 1},
                     GitCommand::Result::failure(u"three four five"_s)}),
    CaseName());

// An executable shell script at `path`.
void writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    // Closing writes out the buffered text and gives up the write handle; Linux refuses to execute
    // a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString fileText(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty, so a log that no script ever wrote to compares equal to "".
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each test gets a fresh repository with one committed file, `tracked`, to edit and commit.
class GitCommandRun : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.init(repo);
        fixture.write(u"repo/tracked"_s, "base\n");
        fixture.commit(repo, u"base"_s);
    }

    SourceControlEnvironment environment;
    GitFixture fixture;
    // Initialized from `fixture`, so it has to be declared after it.
    const QString repo = fixture.path(u"repo"_s);
};

TEST_F(GitCommandRun, RunsGitInTheFolder)
{
    const auto output =
        GitCommand::run({.arguments = {u"rev-parse"_s, u"--show-toplevel"_s}, .folder = repo, .limit = 30s});
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status, 0);
    // Git prints the resolved path, so this equality needs a fixture path without symbolic links.
    EXPECT_EQ(output->stdout.trimmed(), repo);
}

TEST_F(GitCommandRun, StartsEveryRunWithTheFixedOptionsAndSettings)
{
    // A stand-in for git that prints its arguments and some of its settings.
    const QString fake = fixture.path(u"fake-git"_s);
    // The shell's printf repeats its format for every argument, which puts each option and then
    // the three settings on a line of its own.
    writeScript(fake, "printf '%s\\n' \"$@\" \"$GIT_TERMINAL_PROMPT\" \"$GIT_EDITOR\" \"$GIT_MERGE_AUTOEDIT\"\n");
    const auto output =
        GitCommand::run({.arguments = {u"status"_s}, .folder = u"/some/folder"_s, .limit = 10s, .program = fake});
    ASSERT_TRUE(output);
    // The fixed options have to come before the command, since git reads -c and -C only there. The
    // last three lines are the settings: no terminal prompt, `true` as the editor and no editing
    // of merge messages.
    EXPECT_EQ(output->stdout.toStdString(), "-c\ncore.hooksPath=/dev/null\n-c\ncore.fsmonitor=false\n"
                                            "--literal-pathspecs\n-C\n/some/folder\nstatus\n0\ntrue\nno\n");
}

TEST_F(GitCommandRun, KeepsGitFromWaitingForAnEditor)
{
    // Without GIT_EDITOR=true this would open an editor and wait until stopped.
    const auto output = GitCommand::run({.arguments = {u"commit"_s, u"--amend"_s}, .folder = repo, .limit = 30s});
    ASSERT_TRUE(output);
    // The editor `true` exits at once with success and leaves the message as it was, so the amend
    // goes through.
    EXPECT_EQ(output->status, 0) << output->stderr.toStdString();
}

TEST_F(GitCommandRun, GitsOwnFailuresAreOutputWithTheirStatus)
{
    // The fixture's root lies above the repository, so git finds none there.
    const auto outside =
        GitCommand::result(GitCommand::run({.arguments = {u"status"_s}, .folder = fixture.root(), .limit = 30s}));
    EXPECT_FALSE(outside.succeeded);
    EXPECT_TRUE(outside.message && outside.message->contains(u"not a git repository"_s));

    const auto absent =
        GitCommand::run({.arguments = {u"status"_s}, .folder = fixture.path(u"absent"_s), .limit = 30s});
    // The folder is handed to git through -C, so a missing one is git's own complaint with a
    // status, not a failed start.
    ASSERT_TRUE(absent);
    EXPECT_NE(absent->status, 0);
    EXPECT_TRUE(absent->stderr.contains(u"absent"_s)) << absent->stderr.toStdString();
}

TEST_F(GitCommandRun, ATimeOutAndAFailedStartAreTypedErrors)
{
    const QString slow = fixture.path(u"slow-git"_s);
    // With exec the sleep takes over the shell's process, so stopping that process leaves no child
    // behind.
    writeScript(slow, "exec sleep 30\n");
    const auto stopped = GitCommand::run({.arguments = {u"--no-pager"_s, u"fetch"_s}, .limit = 200ms, .program = slow});
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind(), GitError::Kind::timedOut);
    // The message names the command, fetch, and passes over the option in front of it.
    EXPECT_EQ(stopped.error().message().toStdString(), "git fetch took too long and was stopped.");

    const auto unstarted =
        GitCommand::run({.arguments = {u"status"_s}, .limit = 10s, .program = u"/nonexistent/git"_s});
    ASSERT_FALSE(unstarted);
    // A program that can't be started has no status to report, so it is an error and not an
    // output.
    EXPECT_EQ(unstarted.error().kind(), GitError::Kind::runFailed);
    EXPECT_FALSE(unstarted.error().message().isEmpty());
}

TEST_F(GitCommandRun, TheRepositorysHooksAndFileSystemMonitorNeverRun)
{
    // Every program the repository's config names notes its run in "ran".
    const QString ran = fixture.path(u"ran"_s);
    const QString hooks = fixture.path(u"hooks"_s);
    ASSERT_TRUE(QDir().mkpath(hooks));
    for (const QString& hook : {u"pre-commit"_s, u"commit-msg"_s, u"post-commit"_s, u"post-checkout"_s,
                                u"post-index-change"_s, u"reference-transaction"_s, u"fsmonitor"_s})
        writeScript(hooks + u'/' + hook, "echo \"$0\" >> '" + ran.toUtf8() + "'\n");
    // Stored in the repository's own config, which the -c options given on each run override.
    fixture.git(repo, {u"config"_s, u"core.hooksPath"_s, hooks});
    fixture.git(repo, {u"config"_s, u"core.fsmonitor"_s, hooks + u"/fsmonitor"_s});

    fixture.write(u"repo/tracked"_s, "edited\n");
    EXPECT_TRUE(SourceControl::readStatus(repo));
    EXPECT_TRUE(SourceControl::discard({{u"tracked"_s, std::nullopt, {}}}, repo).succeeded);
    // The discard put the committed text back, so the commit needs a new edit to have something to
    // record.
    fixture.write(u"repo/tracked"_s, "edited again\n");
    EXPECT_TRUE(SourceControl::commit(u"without hooks"_s, SourceControl::Scope::everything, repo).succeeded);
    EXPECT_EQ(fixture.git(repo, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"without hooks"_s);
    // Has to be checked before the plain commit below, whose hooks write to the same file.
    EXPECT_EQ(fileText(ran).toStdString(), "");

    // The same commit by plain git runs them, so they were there to run.
    fixture.git(repo, {u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"with hooks"_s});
    // Without this, an empty log could just as well come from hooks that were set up wrongly.
    EXPECT_TRUE(fileText(ran).contains(u"pre-commit"_s));
}

TEST_F(GitCommandRun, InheritedSettingsForAnotherRepositoryOrATraceNeverReachGit)
{
    fixture.init(u"other"_s);
    fixture.commit(u"other"_s, u"other"_s);
    const QString other = fixture.path(u"other"_s);
    // Set only after both repositories exist. GIT_DIR outranks the folder given by -C, so if it
    // got through, git would work on `other` while seeming to run in `repo`.
    environment.set("GIT_DIR", other + u"/.git"_s);
    environment.set("GIT_WORK_TREE", other);
    environment.set("GIT_INDEX_FILE", other + u"/.git/index"_s);
    // An absolute path makes git append its trace to that file, so the file's mere existence would
    // show that the variable got through.
    environment.set("GIT_TRACE", fixture.path(u"trace"_s));

    fixture.write(u"repo/tracked"_s, "edited\n");
    const auto state = SourceControl::readStatus(repo);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->unstaged.size(), 1);
    EXPECT_EQ(state->unstaged.front().path, u"tracked"_s);
    EXPECT_TRUE(SourceControl::commit(u"here"_s, SourceControl::Scope::everything, repo).succeeded);

    // The fixture's git has to ignore the variables too, or both of these logs would show the same
    // repository.
    EXPECT_EQ(fixture.git(repo, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"here"_s);
    EXPECT_EQ(fixture.git(u"other"_s, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"other"_s);
    EXPECT_FALSE(QFileInfo::exists(fixture.path(u"trace"_s)));
}

} // namespace
