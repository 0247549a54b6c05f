/*
 * Runs GitBranches on a real checkout with a remote named origin and compares its answers with the
 * state that plain git commands set up or report. The fixture's git prepares branches, pushes and
 * deletions, then the call under test lists, fetches, switches, deletes or counts. The tests also
 * pin how outcomes are told apart: an empty optional from a switch means success, and a count
 * without an answer is an empty optional rather than 0.
 */
#include "git/git_branches.h"
#include "git/git_command.h"

#include "git_origin_fixture.h"

#include <QDir>

namespace {

using GitBranchesTest = GitOriginTest;

TEST_F(GitBranchesTest, ListsLocalBranchesAndOriginsOthersWithoutItsHead)
{
    commitOnBranch(QStringLiteral("shared"), QStringLiteral("a"));
    commitOnBranch(QStringLiteral("only-remote"), QStringLiteral("b"));
    fixture.git(repo(), {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"),
                         QStringLiteral("shared"), QStringLiteral("only-remote")});
    // The push left a remote-tracking ref behind, so deleting the local branch makes this one
    // known through origin alone.
    fixture.git(repo(), {QStringLiteral("branch"), QStringLiteral("-D"), QStringLiteral("only-remote")});
    // Creates refs/remotes/origin/HEAD, a symbolic ref that sits among origin's branches but isn't
    // one; the exact comparison of remoteOnly below fails if it is listed.
    fixture.git(repo(), {QStringLiteral("remote"), QStringLiteral("set-head"), QStringLiteral("origin"),
                         QStringLiteral("main")});

    const GitBranches::List list = GitBranches::list(repo());
    // Compared as sets, so the order of local branches isn't checked.
    EXPECT_EQ(QSet<QString>(list.local.begin(), list.local.end()),
              (QSet<QString>{QStringLiteral("main"), QStringLiteral("shared")}));
    EXPECT_EQ(list.remoteOnly, QStringList{QStringLiteral("only-remote")});
}

TEST_F(GitBranchesTest, WithoutOriginNothingIsRemoteAndFetchFailsQuietly)
{
    fixture.git(repo(), {QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
    // A folder of the checkout named like the remote is never fetched from.
    const QString folder = QDir(repo()).filePath(QStringLiteral("origin"));
    // Without a configured remote, git takes "origin" as a path, so a plain `git fetch origin`
    // would find this repository and succeed.
    fixture.git(repo(), {QStringLiteral("init"), QStringLiteral("--quiet"), folder});
    fixture.git(folder, {QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("--allow-empty"),
                         QStringLiteral("-m"), QStringLiteral("inside")});
    GitBranches::fetch(repo());
    EXPECT_EQ(GitBranches::list(repo()), (GitBranches::List{.local = {QStringLiteral("main")}, .remoteOnly = {}}));
    // A fetch that reached the folder would have written FETCH_HEAD.
    EXPECT_FALSE(QFileInfo::exists(QDir(repo()).filePath(QStringLiteral(".git/FETCH_HEAD"))));
}

TEST_F(GitBranchesTest, FetchPrunesBranchesDeletedOnOrigin)
{
    commitOnBranch(QStringLiteral("gone"), QStringLiteral("a"));
    fixture.git(repo(),
                {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"), QStringLiteral("gone")});
    fixture.git(repo(), {QStringLiteral("branch"), QStringLiteral("-D"), QStringLiteral("gone")});
    // Makes sure the tracking ref is there first; otherwise the empty list at the end would prove
    // nothing about pruning.
    ASSERT_EQ(GitBranches::list(repo()).remoteOnly, QStringList{QStringLiteral("gone")});
    // Deleted inside origin itself, so the checkout's tracking ref is stale until a fetch prunes
    // it.
    fixture.git(origin(), {QStringLiteral("branch"), QStringLiteral("-D"), QStringLiteral("gone")});

    GitBranches::fetch(repo());
    EXPECT_TRUE(GitBranches::list(repo()).remoteOnly.isEmpty());
}

TEST_F(GitBranchesTest, SignatureChangesWithBranchesNotWithCommits)
{
    const QString common = QDir(repo()).filePath(QStringLiteral(".git"));
    const QString before = GitBranches::refSignature(common);
    fixture.write(QStringLiteral("repo/README"), "changed\n");
    // The commit moves the current branch to a new id without adding or removing a branch.
    fixture.commit(repo());
    EXPECT_EQ(GitBranches::refSignature(common), before);

    // The slash puts the loose ref one folder deeper, at refs/heads/topic/new, so looking only at
    // the top of refs/heads isn't enough to notice later changes there.
    fixture.git(repo(), {QStringLiteral("branch"), QStringLiteral("topic/new")});
    const QString withBranch = GitBranches::refSignature(common);
    EXPECT_NE(withBranch, before);

    fixture.git(repo(), {QStringLiteral("pack-refs"), QStringLiteral("--all")});
    // Packing keeps every branch name but moves the loose refs into packed-refs. The signature
    // changes all the same, so a different signature doesn't prove that the set of branches
    // differs.
    EXPECT_NE(GitBranches::refSignature(common), withBranch);
}

TEST_F(GitBranchesTest, SwitchesAndCreatesBranches)
{
    EXPECT_EQ(GitBranches::switchTo(QStringLiteral("fresh"), GitBranches::Creating::yes, repo()), std::nullopt);
    EXPECT_EQ(fixture.git(repo(), {QStringLiteral("branch"), QStringLiteral("--show-current")}), u"fresh");
    EXPECT_EQ(GitBranches::switchTo(QStringLiteral("main"), GitBranches::Creating::no, repo()), std::nullopt);
    EXPECT_EQ(fixture.git(repo(), {QStringLiteral("branch"), QStringLiteral("--show-current")}), u"main");
}

TEST_F(GitBranchesTest, SwitchOverConflictingChangesReportsGitsLinesWithoutHints)
{
    commitOnBranch(QStringLiteral("other"), QStringLiteral("README"));
    // The uncommitted edit touches the file that the other branch changes, so git refuses the
    // switch instead of overwriting it.
    fixture.write(QStringLiteral("repo/README"), "local edit\n");

    const auto message = GitBranches::switchTo(QStringLiteral("other"), GitBranches::Creating::no, repo());
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith(QStringLiteral("Couldn't switch to other: "))) << message->toStdString();
    EXPECT_FALSE(message->contains(QStringLiteral("hint:")));
}

TEST_F(GitBranchesTest, DeletesMergedBranchesAndForcesUnmergedOnesOnlyWhenAsked)
{
    commitOnBranch(QStringLiteral("unmerged"), QStringLiteral("a"));
    // Being unmerged is an outcome of its own, apart from failure, and leaves the branch in place:
    // the forced call that follows still finds it to delete.
    EXPECT_EQ(GitBranches::deleteBranch(QStringLiteral("unmerged"), Force::no, repo()),
              GitBranches::Deletion::unmerged());
    EXPECT_EQ(GitBranches::deleteBranch(QStringLiteral("unmerged"), Force::yes, repo()),
              GitBranches::Deletion::deleted());

    const auto missing = GitBranches::deleteBranch(QStringLiteral("missing"), Force::no, repo());
    EXPECT_EQ(missing.kind, GitBranches::Deletion::Kind::failed);
    EXPECT_TRUE(missing.message.startsWith(QStringLiteral("Couldn't delete missing: ")))
        << missing.message.toStdString();
}

TEST_F(GitBranchesTest, UnsafeBranchNamesAreRefusedBeforeGitRuns)
{
    // Git would read this as an option of its switch command, not as a branch.
    const QString hostile = QStringLiteral("--orphan=x");
    EXPECT_EQ(GitBranches::switchTo(hostile, GitBranches::Creating::no, repo()),
              QStringLiteral("Couldn't switch to --orphan=x: it isn't a valid branch name."));
    EXPECT_EQ(GitBranches::switchTo(QStringLiteral("a..b"), GitBranches::Creating::yes, repo()),
              QStringLiteral("Couldn't switch to a..b: it isn't a valid branch name."));
    EXPECT_EQ(GitBranches::deleteBranch(QStringLiteral("-D"), Force::no, repo()),
              GitBranches::Deletion::failed(QStringLiteral("Couldn't delete -D: it isn't a valid branch name.")));
    // A reflog expression is a revision git could resolve, but not a branch name, so it gets no
    // count.
    EXPECT_EQ(GitBranches::commitsAhead(QStringLiteral("main@{1}"), repo(), QStringLiteral("main")), std::nullopt);
    // Had any refused name reached git as an option or a new branch, the checkout could have left
    // main.
    EXPECT_EQ(fixture.git(repo(), {QStringLiteral("branch"), QStringLiteral("--show-current")}), u"main");
}

TEST_F(GitBranchesTest, CountsCommitsAheadFallingBackToOriginsBranch)
{
    commitOnBranch(QStringLiteral("topic"), QStringLiteral("a"));
    const auto git = GitCommand::locate();
    ASSERT_TRUE(git);
    // The two functions take their arguments in opposite order: countCommits has the base first
    // and the branch last, commitsAhead the branch first and the base last. Both count the one
    // commit that topic has and main lacks.
    EXPECT_EQ(GitBranches::countCommits(QStringLiteral("main"), *git, repo(), QStringLiteral("topic")), 1);
    EXPECT_EQ(GitBranches::commitsAhead(QStringLiteral("topic"), repo(), QStringLiteral("main")), 1);

    // An unknown base falls back to origin's copy of the branch.
    fixture.git(repo(),
                {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"), QStringLiteral("topic")});
    // The push made origin's topic equal to the local one, so the count falls from 1 against main
    // to 0 against the fallback.
    EXPECT_EQ(GitBranches::commitsAhead(QStringLiteral("topic"), repo(), QStringLiteral("no-such-base")), 0);
    EXPECT_EQ(GitBranches::commitsAhead(QStringLiteral("main"), repo(), QStringLiteral("no-such-base")), 0);
    // Neither the base nor a copy on origin exists, so nothing is left to count against.
    EXPECT_EQ(GitBranches::commitsAhead(QStringLiteral("nowhere"), repo(), QStringLiteral("no-such-base")),
              std::nullopt);
}

TEST_F(GitBranchesTest, LastCommitLineIsHeadsSubjectOrEmpty)
{
    EXPECT_EQ(GitBranches::lastCommitLine(repo()), u"First");
    fixture.init(QStringLiteral("empty"));
    // QString() equals any empty string, so null and empty aren't told apart here.
    EXPECT_EQ(GitBranches::lastCommitLine(fixture.path(QStringLiteral("empty"))), QString());
}

} // namespace
