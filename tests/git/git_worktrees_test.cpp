/*
 * Runs the GitWorktrees operations on real repositories: a local one, repo(), and the origin it
 * works with, both provided by GitOriginTest. Each test prepares branches with git, calls one or
 * more operations and then checks the returned value as well as what is left on disk and in the
 * refs. Expected refusals are compared with their exact wording, so changing a message means
 * changing it here too. The catch-up tests move origin forward from a second clone, so that repo()
 * has something to catch up with.
 */
#include "git/git_worktrees.h"

#include "git_origin_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

using GitWorktreesTest = GitOriginTest;

TEST_F(GitWorktreesTest, AddsAWorktreeBesideTheMainFolderNamedAfterTheBranch)
{
    commitOnBranch(QStringLiteral("feature/a/b"), QStringLiteral("a"));
    const auto added = GitWorktrees::add(QStringLiteral("feature/a/b"), repo());
    ASSERT_TRUE(added) << added.error().message.toStdString();
    // The folder name is the main folder's name, a dash and the branch with its slashes turned
    // into dashes: feature/a/b gives repo-feature-a-b. The branch itself keeps its slashes, as the
    // next check shows.
    EXPECT_EQ(*added, fixture.path(QStringLiteral("repo-feature-a-b")));
    EXPECT_EQ(fixture.git(*added, {QStringLiteral("branch"), QStringLiteral("--show-current")}), u"feature/a/b");

    // The folder from the first call is still there, so a second call must report it.
    const auto again = GitWorktrees::add(QStringLiteral("feature/a/b"), repo());
    EXPECT_EQ(again, std::unexpected(WorktreeError{QStringLiteral("repo-feature-a-b already exists beside repo.")}));
}

TEST_F(GitWorktreesTest, AddsAWorktreeForABranchOnlyOriginHas)
{
    // The branch is made and pushed from a separate clone, so repo() has neither a local branch
    // nor a remote-tracking ref for it.
    fixture.git(QStringLiteral("."),
                {QStringLiteral("clone"), QStringLiteral("--quiet"), origin(), QStringLiteral("other")});
    fixture.write(QStringLiteral("other/new"), "x\n");
    fixture.git(QStringLiteral("other"), {QStringLiteral("switch"), QStringLiteral("--quiet"), QStringLiteral("-c"),
                                          QStringLiteral("remote-only")});
    const QString id = fixture.commit(QStringLiteral("other"));
    fixture.git(QStringLiteral("other"), {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"),
                                          QStringLiteral("remote-only")});

    // The test runs no fetch in repo() after the push, so add has to get the branch from origin
    // itself.
    const auto added = GitWorktrees::add(QStringLiteral("remote-only"), repo());
    ASSERT_TRUE(added) << added.error().message.toStdString();
    EXPECT_EQ(rev(*added, QStringLiteral("HEAD")), id);
}

TEST_F(GitWorktreesTest, AddRefusesUnsafeNamesAndReportsGitsFailure)
{
    // Git would read this name as an option. It must be refused as a name, and no folder may
    // appear: "repo-" followed by "--detach" would be repo---detach.
    const auto hostile = GitWorktrees::add(QStringLiteral("--detach"), repo());
    EXPECT_EQ(hostile, std::unexpected(WorktreeError{
                           QStringLiteral("Couldn't add a worktree for --detach: it isn't a valid branch name.")}));
    EXPECT_FALSE(QFileInfo::exists(fixture.path(QStringLiteral("repo---detach"))));

    // This name is well formed but no such branch exists, so the failure comes from git. Its
    // wording is left open here; the message only has to be non-empty and free of git's hint
    // lines.
    const auto missing = GitWorktrees::add(QStringLiteral("no-such-branch"), repo());
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().message.isEmpty());
    EXPECT_FALSE(missing.error().message.contains(QStringLiteral("hint:")));
}

TEST_F(GitWorktreesTest, RemovingAChangedWorktreeNeedsForce)
{
    commitOnBranch(QStringLiteral("task"), QStringLiteral("a"));
    const auto added = GitWorktrees::add(QStringLiteral("task"), repo());
    ASSERT_TRUE(added);
    EXPECT_FALSE(GitWorktrees::hasChanges(*added));
    // A file that was never added counts as a change too, since deleting the folder would lose it.
    fixture.write(*added + QStringLiteral("/untracked"), "new\n");
    EXPECT_TRUE(GitWorktrees::hasChanges(*added));

    // Without force the answer is changed(), not a failure, and the folder stays, so the caller
    // can ask and call again with Force::yes.
    EXPECT_EQ(GitWorktrees::remove(*added, Force::no, repo()), GitWorktrees::Deletion::changed());
    EXPECT_TRUE(QFileInfo::exists(*added));
    EXPECT_EQ(GitWorktrees::remove(*added, Force::yes, repo()), GitWorktrees::Deletion::deleted());
    EXPECT_FALSE(QFileInfo::exists(*added));

    // The worktree is already gone, so this is a real failure with a message that names the
    // folder, not its full path.
    const auto gone = GitWorktrees::remove(*added, Force::no, repo());
    EXPECT_EQ(gone.kind, GitWorktrees::Deletion::Kind::failed);
    EXPECT_TRUE(gone.message.startsWith(QStringLiteral("Couldn't delete repo-task: "))) << gone.message.toStdString();
    // A folder that doesn't exist counts as having no changes.
    EXPECT_FALSE(GitWorktrees::hasChanges(fixture.path(QStringLiteral("not-a-folder"))));
}

TEST_F(GitWorktreesTest, RemoveMergedDeletesTheBranchOnlyWhileItIsTheMergedCommit)
{
    const QString merged = commitOnBranch(QStringLiteral("done"), QStringLiteral("a"));
    auto added = GitWorktrees::add(QStringLiteral("done"), repo());
    ASSERT_TRUE(added);
    // An empty optional means success; otherwise it holds the reason why the worktree was kept.
    EXPECT_EQ(GitWorktrees::removeMerged(*added, QStringLiteral("done"), merged, repo()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(*added));
    EXPECT_EQ(fixture.git(repo(), {QStringLiteral("branch"), QStringLiteral("--list"), QStringLiteral("done")}),
              QString());

    // The branch moved on after the merge: the worktree goes, the branch stays.
    const QString mergedTip = commitOnBranch(QStringLiteral("moved"), QStringLiteral("b"));
    added = GitWorktrees::add(QStringLiteral("moved"), repo());
    ASSERT_TRUE(added);
    fixture.write(*added + QStringLiteral("/c"), "later\n");
    // Committing leaves no uncommitted work, so only the branch's position is under test: it is
    // now one commit past mergedTip. Deleting the branch would lose that commit.
    const QString later = fixture.commit(*added);
    EXPECT_EQ(GitWorktrees::removeMerged(*added, QStringLiteral("moved"), mergedTip, repo()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(*added));
    EXPECT_EQ(rev(repo(), QStringLiteral("refs/heads/moved")), later);
}

TEST_F(GitWorktreesTest, RemoveMergedKeepsAWorktreeWithUncommittedWork)
{
    const QString merged = commitOnBranch(QStringLiteral("busy"), QStringLiteral("a"));
    const auto added = GitWorktrees::add(QStringLiteral("busy"), repo());
    ASSERT_TRUE(added);
    fixture.write(*added + QStringLiteral("/a"), "edited\n");
    // Uncommitted work stops the whole operation: folder and branch must both stay, although the
    // branch is still exactly at the merged commit.
    EXPECT_EQ(GitWorktrees::removeMerged(*added, QStringLiteral("busy"), merged, repo()),
              QStringLiteral("it has changes that aren't committed."));
    EXPECT_TRUE(QFileInfo::exists(*added));
    EXPECT_EQ(rev(repo(), QStringLiteral("refs/heads/busy")), merged);
    // The worktree still has its edit, yet the answer is about the name, so the name is checked
    // before the changes.
    EXPECT_EQ(GitWorktrees::removeMerged(*added, QStringLiteral("-f"), merged, repo()),
              QStringLiteral("it isn't a valid branch name."));
    EXPECT_TRUE(QFileInfo::exists(*added));
}

class GitCatchUpTest : public GitOriginTest {
protected:
    // Puts a new commit on origin's `branch` from a second clone.
    QString advanceOrigin(const QString& branch)
    {
        // The clone is made on the first call and used again after that.
        const QString other = fixture.path(QStringLiteral("other"));
        if (!QFileInfo::exists(other))
            fixture.git(QStringLiteral("."), {QStringLiteral("clone"), QStringLiteral("--quiet"), origin(), other});
        // A clone made earlier doesn't know what was pushed since, so it has to fetch before it
        // can start from origin's branch.
        fixture.git(other, {QStringLiteral("fetch"), QStringLiteral("--quiet"), QStringLiteral("origin")});
        // A capital C creates the branch or resets an existing one to origin's tip, so the push
        // below is a fast-forward. The branch must already exist on origin.
        fixture.git(other, {QStringLiteral("switch"), QStringLiteral("--quiet"), QStringLiteral("-C"), branch,
                            QStringLiteral("origin/") + branch});
        fixture.write(other + QStringLiteral("/more-") + branch, "more\n");
        const QString id = fixture.commit(other);
        fixture.git(other, {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"), branch});
        return id;
    }
};

TEST_F(GitCatchUpTest, NothingToDoWhenEqualOrMissingLocally)
{
    EXPECT_EQ(GitWorktrees::catchUp(QStringLiteral("main"), repo()), GitWorktrees::CatchUp::nothingToDo());
    // A branch that repo() doesn't have is not an error, and catching up doesn't create it.
    EXPECT_EQ(GitWorktrees::catchUp(QStringLiteral("absent"), repo()), GitWorktrees::CatchUp::nothingToDo());
}

TEST_F(GitCatchUpTest, FastForwardsACheckedOutBranchInItsWorktree)
{
    const QString tip = advanceOrigin(QStringLiteral("main"));
    // With main checked out, moving the ref alone would leave the files behind and make them look
    // changed. So the new file has to be there as well as the new HEAD.
    EXPECT_EQ(GitWorktrees::catchUp(QStringLiteral("main"), repo()), GitWorktrees::CatchUp::updated());
    EXPECT_EQ(rev(repo(), QStringLiteral("HEAD")), tip);
    EXPECT_TRUE(QFileInfo::exists(repo() + QStringLiteral("/more-main")));
}

TEST_F(GitCatchUpTest, MovesABranchCheckedOutNowhereByItsRefAlone)
{
    commitOnBranch(QStringLiteral("side"), QStringLiteral("a"));
    // advanceOrigin starts from origin/side, so the branch must be pushed first.
    fixture.git(repo(),
                {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"), QStringLiteral("side")});
    const QString tip = advanceOrigin(QStringLiteral("side"));
    EXPECT_EQ(GitWorktrees::catchUp(QStringLiteral("side"), repo()), GitWorktrees::CatchUp::updated());
    EXPECT_EQ(rev(repo(), QStringLiteral("refs/heads/side")), tip);
    // The commit's file must not show up in repo(), whose working folder is on another branch.
    EXPECT_FALSE(QFileInfo::exists(repo() + QStringLiteral("/more-side")));
}

TEST_F(GitCatchUpTest, ABranchWithItsOwnCommitsStays)
{
    advanceOrigin(QStringLiteral("main"));
    fixture.write(QStringLiteral("repo/local"), "mine\n");
    // Now origin's main and the local one each have a commit the other lacks, so no fast-forward
    // is possible and the branch must stay where it is.
    const QString mine = fixture.commit(repo());
    EXPECT_EQ(GitWorktrees::catchUp(QStringLiteral("main"), repo()),
              GitWorktrees::CatchUp::stayed(QStringLiteral("it has commits that origin's main doesn't.")));
    EXPECT_EQ(rev(repo(), QStringLiteral("HEAD")), mine);
    // Git accepts main~1 as a revision, but a branch name can't contain a tilde.
    EXPECT_EQ(GitWorktrees::catchUp(QStringLiteral("main~1"), repo()),
              GitWorktrees::CatchUp::stayed(QStringLiteral("it isn't a valid branch name.")));
}

} // namespace
