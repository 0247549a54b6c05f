/*
 * Checks a workspace's branch work against real git repositories: listing, deleting and switching
 * branches, the commit log, and removing worktrees. The tests prepare a repository with git, open
 * a workspace on it, call branchWork or loadLog, and then wait, since answers arrive later through
 * callbacks, notices and changed lists. Where something must not happen, settle comes first, or a
 * late answer would go unseen. Outcomes are read from the workspace and, where it matters, from
 * git or the disk as well.
 */
#include "workspace_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

namespace {

// A workspace on a repository opened as a linked one, its first branch load
// applied.
class BranchesTest : public WorkspaceTest {
protected:
    std::unique_ptr<CodeWorkspace> openRepository()
    {
        auto workspace = openWorkspace();
        workspace->repositoryCheckouts().setRepository(QUuid::createUuid(), checkout());
        // The branch list arrives in the background, so holding main is the sign that the first
        // load is in. It does not mean that loading is over: a test that compares whole lists has
        // to settle as well.
        EXPECT_TRUE(
            waitUntil([&] { return workspace->branchWork().branches().local.contains(QStringLiteral("main")); }));
        return workspace;
    }

    // Runs a deletion and waits for its outcome.
    static GitBranches::Deletion deleteBranch(CodeWorkspace& workspace, const QString& branch, Force force)
    {
        // Turns the callback into a return value; the callback writes to this local, which is why
        // the function waits here. Without an answer in time the test fails, and a failure with an
        // empty message comes back.
        std::optional<GitBranches::Deletion> outcome;
        workspace.branchWork().deleteBranch(branch, force, [&](GitBranches::Deletion deletion) { outcome = deletion; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(GitBranches::Deletion::failed({}));
    }
};

TEST_F(BranchesTest, ACheckListsAgainOnlyWhenTheRefsChanged)
{
    m_git.git(QStringLiteral("repo"), {QStringLiteral("branch"), QStringLiteral("other")});
    auto workspace = openRepository();
    // The load lists the branches again after its fetch; that second list
    // must be in before a branch moves, or it shows the move itself.
    settle();
    ASSERT_EQ(workspace->branchWork().branches().local, (QStringList{QStringLiteral("main"), QStringLiteral("other")}));

    // A newer commit on "other" would put it first in a new list, but moving a
    // branch changes no ref file's presence: the check keeps the list.
    const QString tree =
        m_git.git(QStringLiteral("repo"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD^{tree}")});
    const QString head = m_git.git(QStringLiteral("repo"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    // The commit is written as a raw object with HEAD's tree and HEAD as its parent, so `other`
    // can be moved to it without a checkout, and its commit time is fixed by the text.
    const QByteArray later = "tree " + tree.toLatin1() + "\nparent " + head.toLatin1() +
                             "\nauthor A <a@example.com> 1900000000 +0000\ncommitter A <a@example.com> "
                             "1900000000 +0000\n\nlater\n";
    const QByteArray commit = m_git
                                  .gitBytes(QStringLiteral("repo"),
                                            {QStringLiteral("hash-object"), QStringLiteral("-t"),
                                             QStringLiteral("commit"), QStringLiteral("-w"), QStringLiteral("--stdin")},
                                            later)
                                  .trimmed();
    m_git.git(QStringLiteral("repo"),
              {QStringLiteral("update-ref"), QStringLiteral("refs/heads/other"), QString::fromLatin1(commit)});
    workspace->branchWork().check();
    EXPECT_TRUE(workspace->branchWork().isChecking());
    // A second check while one runs starts nothing.
    workspace->branchWork().check();
    ASSERT_TRUE(waitUntil([&] { return !workspace->branchWork().isChecking(); }));
    EXPECT_EQ(workspace->branchWork().branches().local, (QStringList{QStringLiteral("main"), QStringLiteral("other")}));

    // A branch made in a terminal adds a ref file: the list is read again.
    m_git.git(QStringLiteral("repo"), {QStringLiteral("branch"), QStringLiteral("from-terminal")});
    workspace->branchWork().check();
    ASSERT_TRUE(waitUntil([&] { return !workspace->branchWork().isChecking(); }));
    // Now `other` comes first, which shows that the whole list was read anew, with the commit from
    // before, and not that the new name was just added to it.
    EXPECT_EQ(workspace->branchWork().branches().local.first(), QStringLiteral("other"));
    EXPECT_TRUE(workspace->branchWork().branches().local.contains(QStringLiteral("from-terminal")));
}

TEST_F(BranchesTest, DeletingReportsEachOutcome)
{
    // `merged` points at main's own commit, while `unmerged` gets a commit main lacks, so a
    // deletion without force works for the first and is refused for the second.
    m_git.git(QStringLiteral("repo"), {QStringLiteral("branch"), QStringLiteral("merged")});
    m_git.git(QStringLiteral("repo"),
              {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("unmerged")});
    write(QStringLiteral("extra.txt"), "more\n");
    m_git.commit(QStringLiteral("repo"));
    m_git.git(QStringLiteral("repo"), {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    auto workspace = openRepository();

    // git does not delete the branch that is checked out. This outcome also sets a notice, whereas
    // the unmerged branch is reported through the callback alone, and the earlier notice is gone
    // by then.
    const auto current = deleteBranch(*workspace, QStringLiteral("main"), Force::no);
    EXPECT_EQ(current.kind, GitBranches::Deletion::Kind::failed);
    ASSERT_TRUE(workspace->notice());
    EXPECT_TRUE(workspace->notice()->startsWith(QStringLiteral("Couldn't delete main: ")));

    EXPECT_EQ(deleteBranch(*workspace, QStringLiteral("unmerged"), Force::no), GitBranches::Deletion::unmerged());
    EXPECT_FALSE(workspace->notice());

    EXPECT_EQ(deleteBranch(*workspace, QStringLiteral("merged"), Force::no), GitBranches::Deletion::deleted());
    EXPECT_TRUE(
        waitUntil([&] { return !workspace->branchWork().branches().local.contains(QStringLiteral("merged")); }));

    // This workspace has no checkout open, yet the callback still gets an answer, so the caller is
    // not left waiting.
    CodeWorkspace closed(m_defaults, Drafts(m_drafts.path()));
    EXPECT_EQ(deleteBranch(closed, QStringLiteral("unmerged"), Force::no),
              GitBranches::Deletion::failed(QStringLiteral("No checkout is open.")));
}

TEST_F(BranchesTest, UncommittedChangesRefuseASwitch)
{
    m_git.git(QStringLiteral("repo"), {QStringLiteral("branch"), QStringLiteral("other")});
    // The text depends on the number of files and on whether HEAD is on a branch. One changed file
    // at a detached HEAD gives "1 file" and "this branch", while the changed README.md and the
    // untracked new.txt give "2 files" and name main. An empty second entry means no second file.
    const struct {
        bool detached;
        QByteArray changes[2];
        QString refusal;
    } cases[] = {
        {true,
         {"changed\n", {}},
         QStringLiteral("1 file has changes that aren't committed. Commit them \u2014 or ask Claude to \u2014 before "
                        "switching, so they stay on this branch.")},
        {false,
         {"changed\n", "also\n"},
         QStringLiteral("2 files have changes that aren't committed. Commit them \u2014 or ask Claude to \u2014 "
                        "before switching, so they stay on main.")},
    };
    for (const auto& each : cases) {
        // -f throws away the change the last case left in README.md. It does not clear untracked
        // files, so new.txt is removed separately at the end of each round.
        m_git.git(QStringLiteral("repo"), {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-f"),
                                           each.detached ? QStringLiteral("--detach") : QStringLiteral("main")});
        write(QStringLiteral("README.md"), each.changes[0]);
        if (!each.changes[1].isEmpty())
            write(QStringLiteral("new.txt"), each.changes[1]);
        auto workspace = openRepository();
        EXPECT_EQ(workspace->branchWork().switchRefusal(), each.refusal);

        // The refusal is immediate: no switch is under way right after the call, and the notice is
        // the same text that switchRefusal gives.
        workspace->branchWork().chooseBranch(QStringLiteral("other"), GitBranches::Creating::no);
        EXPECT_FALSE(workspace->branchWork().isSwitching());
        EXPECT_EQ(workspace->notice(), each.refusal);
        EXPECT_NE(m_git.git(QStringLiteral("repo"), {QStringLiteral("branch"), QStringLiteral("--show-current")}),
                  QStringLiteral("other"));
        QFile::remove(file(QStringLiteral("new.txt")));
    }
}

TEST_F(BranchesTest, ASwitchGitRefusesLeavesTheCheckoutOpen)
{
    auto workspace = openRepository();
    OpenFile* tab = openTab(*workspace, QStringLiteral("README.md"));
    // No uncommitted change stands in the way here, so it is git that turns down the unknown name.
    // The tab must be the same object afterwards, not a reopened one.
    workspace->branchWork().chooseBranch(QStringLiteral("no-such-branch"), GitBranches::Creating::no);
    ASSERT_TRUE(waitUntil([&] { return !workspace->branchWork().isSwitching(); }));
    EXPECT_TRUE(workspace->notice());
    EXPECT_EQ(workspace->openTabs().tabs(), QList<OpenFile*>{tab});
}

TEST_F(BranchesTest, TheLogListsNewestFirstAndNothingWithoutCommits)
{
    write(QStringLiteral("README.md"), "# Second\n");
    m_git.commit(QStringLiteral("repo"), QStringLiteral("second"));
    auto workspace = openRepository();
    workspace->loadLog();
    ASSERT_TRUE(waitUntil([&] { return workspace->log().size() == 2; }));
    EXPECT_EQ(workspace->log().first().headline, QStringLiteral("second"));
    EXPECT_EQ(workspace->log().last().headline, QStringLiteral("first"));

    // A log read for the previous checkout comes too late to show.
    m_git.init(QStringLiteral("empty"));
    // The log is asked for and the checkout changed at once, so the answer belongs to the
    // repository left behind. The list is empty right after the change and still empty after
    // settling, so a late answer was dropped.
    workspace->loadLog();
    workspace->openCheckout(m_git.path(QStringLiteral("empty")));
    EXPECT_TRUE(workspace->log().isEmpty());
    settle();
    EXPECT_TRUE(workspace->log().isEmpty());

    // git log fails in a repository without commits; here that leaves an empty list.
    workspace->loadLog();
    settle();
    EXPECT_TRUE(workspace->log().isEmpty());
}

TEST_F(BranchesTest, CleaningUpRemovesOnlyAWorktreeWithoutChanges)
{
    const QString clean = m_git.path(QStringLiteral("repo-done"));
    const QString dirty = m_git.path(QStringLiteral("repo-busy"));
    // Both branches start at main's commit, so neither has unmerged work; the two worktrees differ
    // in the uncommitted wip.txt.
    m_git.git(QStringLiteral("repo"),
              {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"), QStringLiteral("done"), clean});
    m_git.git(QStringLiteral("repo"),
              {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"), QStringLiteral("busy"), dirty});
    m_git.write(dirty + QStringLiteral("/wip.txt"), "unsaved work\n");
    const QString head = m_git.git(QStringLiteral("repo"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    auto workspace = openRepository();
    ASSERT_EQ(workspace->checkouts().size(), 3);

    workspace->branchWork().setCleanup(BranchWork::Cleanup{dirty, QStringLiteral("busy"), head, {}});
    workspace->branchWork().cleanUp();
    // The offer is used up as soon as cleanUp is called, whatever then becomes of the worktree.
    EXPECT_FALSE(workspace->branchWork().cleanup());
    ASSERT_TRUE(waitUntil([&] { return workspace->notice().has_value(); }));
    EXPECT_TRUE(QFile::exists(dirty + QStringLiteral("/wip.txt")));

    workspace->branchWork().setCleanup(BranchWork::Cleanup{clean, QStringLiteral("done"), head, {}});
    workspace->branchWork().cleanUp();
    // The branch goes after the worktree: wait for both.
    ASSERT_TRUE(waitUntil([&] {
        // A status other than 0 means that the branch's ref no longer exists.
        return m_git
                   .run(QStringLiteral("repo"), {QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                                 QStringLiteral("--quiet"), QStringLiteral("refs/heads/done")})
                   .status != 0;
    }));
    EXPECT_TRUE(waitUntil([&] { return workspace->checkouts().size() == 2; }));
    EXPECT_FALSE(QDir(clean).exists());

    // Without a main working tree the offer stays.
    workspace->repositoryCheckouts().setRepository(std::nullopt, std::nullopt);
    const BranchWork::Cleanup offer{dirty, QStringLiteral("busy"), head, {}};
    workspace->branchWork().setCleanup(offer);
    workspace->branchWork().cleanUp();
    EXPECT_EQ(workspace->branchWork().cleanup(), offer);
}

// A worktree keeps its hand-off record and its agents until git has removed
// it: when git refuses, or the clean-up keeps an agent's uncommitted work,
// nothing is forgotten and the notice says why.
TEST_F(BranchesTest, AWorktreeIsForgottenOnlyOnceGitRemovedIt)
{
    enum class Way { deleteIt, cleanUp };
    struct Case {
        const char* name;
        Way way;
        bool uncommitted;
        bool locked;
        bool agentBusy;
        bool removed;
        QString notice;
    };
    // The four flags are uncommitted, locked, agentBusy and removed. An agent at work does not by
    // itself stop a clean-up; uncommitted work does, and the agent then adds to the wording of the
    // notice. The notice is compared as a prefix, so the text after "Couldn't delete" is left
    // open.
    const QList<Case> cases{
        {"deleted", Way::deleteIt, false, false, false, true, {}},
        {"git refuses a locked one", Way::deleteIt, false, true, false, false, QStringLiteral("Couldn't delete")},
        {"merged and clean", Way::cleanUp, false, false, false, true, {}},
        {"merged, clean, agent at work", Way::cleanUp, false, false, true, true, {}},
        {"merged with uncommitted work", Way::cleanUp, true, false, false, false,
         QStringLiteral("The worktree stayed: it has changes that aren't committed.")},
        {"merged with an agent's uncommitted work", Way::cleanUp, true, false, true, false,
         QStringLiteral("The worktree stayed: it has changes that aren't committed, and Claude Code is still working "
                        "in it.")},
    };
    const QString head = m_git.git(QStringLiteral("repo"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    auto workspace = openRepository();
    QSet<QString> busy;
    // Each folder whose agents were ended, and whether it still stood then.
    QList<std::pair<QString, bool>> ended;
    // cleanPath evens out a trailing slash or a doubled separator, so the folder matches the plain
    // path kept in busy.
    workspace->agents().agentAt = [&](const QString& folder) {
        return AgentAtWork{.terminal = CodingAgent::claude, .working = busy.contains(QDir::cleanPath(folder))};
    };
    // Recording whether the folder still stands at this moment is what lets the test check the
    // order: git removes it first, then the agents are ended.
    workspace->agents().endAgents = [&](const QString& folder) { ended.append({folder, QDir(folder).exists()}); };

    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Worktrees that git keeps stay on the disk, so each case needs a branch and a folder of
        // its own.
        const QString branch = QStringLiteral("task-%1").arg(++index);
        const QString tree = m_git.path(QStringLiteral("repo-") + branch);
        m_git.git(QStringLiteral("repo"), {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"),
                                           branch, tree});
        if (test.uncommitted)
            m_git.write(tree + QStringLiteral("/wip.txt"), "unsaved work\n");
        if (test.locked)
            m_git.git(QStringLiteral("repo"), {QStringLiteral("worktree"), QStringLiteral("lock"), tree});
        if (test.agentBusy)
            busy.insert(tree);
        // The worktree was made by git directly, so the checkouts are read again before it is
        // opened.
        workspace->reloadCheckouts();
        // The window shows the worktree, as after the hand-over.
        ASSERT_TRUE(workspace->openCheckout(tree));
        ASSERT_TRUE(workspace->handoffs().set(tree, {branch, QStringLiteral("main"), QStringLiteral("A task")}));
        // A notice or an ended folder left from the case before would end the wait for a clean-up
        // at once.
        workspace->dismissNotice();
        ended.clear();

        std::optional<GitWorktrees::Deletion> deleted;
        if (test.way == Way::deleteIt) {
            workspace->branchWork().deleteWorktree(tree, Force::no,
                                                   [&](GitWorktrees::Deletion deletion) { deleted = deletion; });
            ASSERT_TRUE(waitUntil([&] { return deleted.has_value(); }));
        } else {
            workspace->branchWork().setCleanup(BranchWork::Cleanup{tree, branch, head, {}});
            workspace->branchWork().cleanUp();
            // cleanUp takes no callback, so a notice or an ended agent is the sign of its outcome.
            // settle then lets anything that follows arrive, such as a second ending, which the
            // check below would catch.
            ASSERT_TRUE(waitUntil([&] { return workspace->notice().has_value() || !ended.isEmpty(); }));
            settle();
        }

        EXPECT_EQ(QDir(tree).exists(), !test.removed);
        // The window left for the main checkout before git was asked; an
        // agent's uncommitted work keeps everything, the window too.
        EXPECT_EQ(workspace->checkout(), test.agentBusy && test.uncommitted ? tree : checkout());
        EXPECT_EQ(workspace->handoffs().contains(tree), !test.removed);
        if (test.removed) {
            // Ended once, and only once git had taken the folder.
            EXPECT_EQ(ended, (QList<std::pair<QString, bool>>{{tree, false}}));
            EXPECT_FALSE(workspace->notice());
        } else {
            EXPECT_TRUE(ended.isEmpty());
            ASSERT_TRUE(workspace->notice());
            EXPECT_TRUE(workspace->notice()->startsWith(test.notice)) << workspace->notice()->toStdString();
        }
        busy.clear();
    }
}

} // namespace
