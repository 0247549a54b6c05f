/*
 * Tests how a git operation under way, such as a rebase or merge, is recognised and described. The
 * first half writes marker files into a plain folder and hands it to GitOperation::current, so
 * each combination can be tried without running git. The second half has real git stop on
 * conflicts and reads the result through SourceControl::readStatus, which shows that git leaves
 * the markers the first half assumes. Its tests share a base commit and make both sides rewrite
 * the same file.
 */
#include "git/git_operation.h"
#include "git/source_control.h"

#include "source_control_environment.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = GitOperation::Kind;

// One state of a git directory and the operation it stands for; no value means that nothing is
// under way.
struct MarkerCase {
    std::string name;
    // Relative path to contents; a path ending in "/" is a folder.
    std::vector<std::pair<QString, QByteArray>> markers;
    std::optional<GitOperation> expected;
};

class GitOperationMarkers : public testing::TestWithParam<MarkerCase> {};

// The fixture's root plays the part of the git directory itself, so marker paths are relative to
// it and no repository is created.
TEST_P(GitOperationMarkers, FindsTheOperationFromTheGitDirectory)
{
    GitFixture fixture;
    for (const auto& [path, contents] : GetParam().markers) {
        if (path.endsWith(u'/'))
            ASSERT_TRUE(QDir().mkpath(fixture.path(path)));
        else
            fixture.write(path, contents);
    }
    EXPECT_EQ(GitOperation::current(fixture.root()), GetParam().expected);
}

// The detail is built from whatever is there. "refs/heads/" is cut from the branch and a closing
// newline makes no difference; a step needs both its numbers, so an end of 5 without a current
// step is left out. Either rebase folder is enough by itself and comes before MERGE_HEAD. For a
// merge the first line with text counts, so two leading blank lines are passed over and a message
// of only white space gives no detail.
INSTANTIATE_TEST_SUITE_P(
    Markers, GitOperationMarkers,
    testing::Values(
        MarkerCase{"Nothing", {}, std::nullopt},
        MarkerCase{"RebaseWithBranchAndStep",
                   {{u"rebase-merge/head-name"_s, "refs/heads/feature\n"},
                    {u"rebase-merge/msgnum"_s, "2\n"},
                    {u"rebase-merge/end"_s, "5\n"}},
                   GitOperation{Kind::rebase, u"feature, step 2 of 5"_s}},
        MarkerCase{"RebaseWithoutBranchName",
                   {{u"rebase-merge/msgnum"_s, "2"}, {u"rebase-merge/end"_s, "5"}},
                   GitOperation{Kind::rebase, u"step 2 of 5"_s}},
        MarkerCase{"RebaseWithoutStep",
                   {{u"rebase-merge/head-name"_s, "refs/heads/feature"}, {u"rebase-merge/end"_s, "5"}},
                   GitOperation{Kind::rebase, u"feature"_s}},
        MarkerCase{"ApplyRebaseCountsInNextAndLast",
                   {{u"rebase-apply/next"_s, "1"}, {u"rebase-apply/last"_s, "3"}},
                   GitOperation{Kind::rebase, u"step 1 of 3"_s}},
        MarkerCase{"BareRebaseFolderHasNoDetail", {{u"rebase-merge/"_s, {}}}, GitOperation{Kind::rebase}},
        MarkerCase{
            "RebaseWinsOverMerge", {{u"MERGE_HEAD"_s, "x"}, {u"rebase-apply/"_s, {}}}, GitOperation{Kind::rebase}},
        MarkerCase{"MergeTakesTheFirstMessageLine",
                   {{u"MERGE_HEAD"_s, "x"}, {u"MERGE_MSG"_s, "\n\nMerge branch x\n\n# Conflicts:\n#\tfile\n"}},
                   GitOperation{Kind::merge, u"Merge branch x"_s}},
        MarkerCase{
            "MergeWithEmptyMessage", {{u"MERGE_HEAD"_s, "x"}, {u"MERGE_MSG"_s, " \n"}}, GitOperation{Kind::merge}},
        MarkerCase{"MergeWithoutMessage", {{u"MERGE_HEAD"_s, "x"}}, GitOperation{Kind::merge}},
        MarkerCase{"CherryPick", {{u"CHERRY_PICK_HEAD"_s, "x"}}, GitOperation{Kind::cherryPick}},
        MarkerCase{"Revert", {{u"REVERT_HEAD"_s, "x"}}, GitOperation{Kind::revert}}),
    CaseName());

// These words go into git command lines, so the hyphen in "cherry-pick" has to stay.
TEST(GitOperationText, IsTheGitCommandThatAbortsOrContinues)
{
    EXPECT_EQ(GitOperation::text(Kind::merge), u"merge"_s);
    EXPECT_EQ(GitOperation::text(Kind::rebase), u"rebase"_s);
    EXPECT_EQ(GitOperation::text(Kind::cherryPick), u"cherry-pick"_s);
    EXPECT_EQ(GitOperation::text(Kind::revert), u"revert"_s);
}

// Operations stopped by real git on conflicts, as the status read sees them.
class GitOperationInProgress : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.init(repo);
        fixture.write(u"repo/shared"_s, "base\n");
        fixture.commit(repo, u"base"_s);
    }

    // On branch `branch` (made from main), commits `count` changes; the one
    // numbered `conflicting` (from 1) rewrites "shared", the others add files.
    void commitOnBranch(const QString& branch, int count, int conflicting)
    {
        // The branch starts from main as it is now, so call this before changeSharedOnMain; a
        // branch made afterwards would already contain main's change and not conflict with it.
        fixture.git(repo, {u"switch"_s, u"-q"_s, u"-c"_s, branch, u"main"_s});
        for (int number = 1; number <= count; ++number) {
            // Numbers outside 1 to `count` give a branch without a conflict. The other commits
            // each add a file of their own, such as "feature-1", and replay without trouble.
            if (number == conflicting)
                fixture.write(u"repo/shared"_s, branch.toUtf8() + '\n');
            else
                fixture.write(u"repo/%1-%2"_s.arg(branch).arg(number), "x");
            fixture.commit(repo, u"%1 %2"_s.arg(branch).arg(number));
        }
        fixture.git(repo, {u"switch"_s, u"-q"_s, u"main"_s});
    }

    void changeSharedOnMain()
    {
        // Replaces the one line that the conflicting commit also replaces, so git cannot merge the
        // two by itself.
        fixture.write(u"repo/shared"_s, "main\n");
        fixture.commit(repo, u"main change"_s);
    }

    std::optional<GitOperation> operation() const
    {
        const auto state = SourceControl::readStatus(repo);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. Without it a
        // failed read would look the same as no operation.
        EXPECT_TRUE(state);
        return state ? state->operation : std::nullopt;
    }

    SourceControlEnvironment environment;
    GitFixture fixture;
    // Initialised from `fixture`, so it has to be declared after it.
    const QString repo = fixture.path(u"repo"_s);
};

TEST_F(GitOperationInProgress, RebaseStoppedHalfWay)
{
    commitOnBranch(u"feature"_s, 3, 2);
    changeSharedOnMain();
    fixture.git(repo, {u"switch"_s, u"-q"_s, u"feature"_s});
    // `run` hands back the exit status, and a failure is what is wanted here. The first commit
    // replays, the second meets main's change and stops, hence step 2 of 3. HEAD is detached by
    // then, so the branch name can only come from what the rebase noted down.
    EXPECT_NE(fixture.run(repo, {u"rebase"_s, u"main"_s}).status, 0);
    EXPECT_EQ(operation(), (GitOperation{Kind::rebase, u"feature, step 2 of 3"_s}));
}

TEST_F(GitOperationInProgress, ApplyRebaseStoppedHalfWay)
{
    commitOnBranch(u"feature"_s, 3, 2);
    changeSharedOnMain();
    fixture.git(repo, {u"switch"_s, u"-q"_s, u"feature"_s});
    // With --apply git keeps its state in another folder under other file names; the description
    // must come out the same.
    EXPECT_NE(fixture.run(repo, {u"rebase"_s, u"--apply"_s, u"main"_s}).status, 0);
    EXPECT_EQ(operation(), (GitOperation{Kind::rebase, u"feature, step 2 of 3"_s}));
}

TEST_F(GitOperationInProgress, MergeWithConflicts)
{
    commitOnBranch(u"topic"_s, 1, 1);
    changeSharedOnMain();
    EXPECT_NE(fixture.run(repo, {u"merge"_s, u"topic"_s}).status, 0);
    EXPECT_EQ(operation(), (GitOperation{Kind::merge, u"Merge branch 'topic'"_s}));
}

TEST_F(GitOperationInProgress, CherryPick)
{
    commitOnBranch(u"topic"_s, 1, 1);
    changeSharedOnMain();
    EXPECT_NE(fixture.run(repo, {u"cherry-pick"_s, u"topic"_s}).status, 0);
    EXPECT_EQ(operation(), GitOperation{Kind::cherryPick});
}

TEST_F(GitOperationInProgress, Revert)
{
    changeSharedOnMain();
    fixture.write(u"repo/shared"_s, "later\n");
    fixture.commit(repo, u"later change"_s);
    // HEAD~1 is "main change". The later commit rewrote the same line, so undoing the older one
    // conflicts. --no-edit keeps git from opening an editor.
    EXPECT_NE(fixture.run(repo, {u"revert"_s, u"--no-edit"_s, u"HEAD~1"_s}).status, 0);
    EXPECT_EQ(operation(), GitOperation{Kind::revert});
}

// A bisect moves HEAD from commit to commit; its way out is back to where
// it started.
TEST_F(GitOperationInProgress, BisectIsAnOperationToEnd)
{
    const QString start = fixture.git(repo, {u"rev-parse"_s, u"HEAD"_s});
    for (const QString& message : {u"second"_s, u"third"_s, u"fourth"_s})
        fixture.commit(repo, message);
    const QString last = fixture.git(repo, {u"rev-parse"_s, u"HEAD"_s});
    // The first revision is the bad one and the second the good one, so git checks out a commit
    // between them.
    fixture.git(repo, {u"bisect"_s, u"start"_s, u"HEAD"_s, start});
    // Makes sure HEAD has moved; otherwise the last check, that it is back, would hold without
    // abort doing anything.
    ASSERT_NE(fixture.git(repo, {u"rev-parse"_s, u"HEAD"_s}), last);
    EXPECT_EQ(operation(), GitOperation{Kind::bisect});

    EXPECT_TRUE(SourceControl::abort(Kind::bisect, repo).succeeded);
    EXPECT_EQ(operation(), std::nullopt);
    EXPECT_EQ(fixture.git(repo, {u"rev-parse"_s, u"HEAD"_s}), last);
}

TEST_F(GitOperationInProgress, ALinkedWorktreeReportsItsOwnOperation)
{
    commitOnBranch(u"topic"_s, 1, 1);
    changeSharedOnMain();
    const QString linked = fixture.path(u"linked"_s);
    // The new branch is needed because git does not check out main in two working trees at once.
    // It starts after main's change, so merging topic conflicts here as well.
    fixture.git(repo, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"side"_s, linked, u"main"_s});
    EXPECT_NE(fixture.run(linked, {u"merge"_s, u"topic"_s}).status, 0);

    const auto linkedState = SourceControl::readStatus(linked);
    ASSERT_TRUE(linkedState);
    EXPECT_EQ(linkedState->operation, (GitOperation{Kind::merge, u"Merge branch 'topic' into side"_s}));
    // Merge state is kept per working tree, so the main checkout must not report the merge stopped
    // in the linked one.
    EXPECT_EQ(operation(), std::nullopt);
}

} // namespace
