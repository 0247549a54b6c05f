#include "code/workspace/branch_deletion.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/worktree_deletion.h"
#include "workspace_fixture.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The delete dialogs' lists over a repository made with the real git: what
// they list, what each press does in git and what they say.
class DeletionListsTest : public WorkspaceTest {
protected:
    std::unique_ptr<CodeWorkspace> openRepository()
    {
        auto workspace = openWorkspace();
        workspace->repositoryCheckouts().setRepository(QUuid::createUuid(), checkout());
        EXPECT_TRUE(waitUntil([&] { return workspace->branchWork().branches().local.contains(u"main"_s); }));
        return workspace;
    }

    bool hasBranch(const QString& branch) const
    {
        return m_git.run(u"repo"_s, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/"_s + branch}).status ==
               0;
    }

    // Presses Delete and waits for the outcome.
    static void pressDelete(DeletionList& list)
    {
        list.remove();
        EXPECT_TRUE(waitUntil([&] { return !list.isDeleting(); }));
    }

    static QStringList sortedKeys(const DeletionList& list)
    {
        QStringList keys;
        for (const DeletionList::Row& row : list.rows())
            keys.append(row.key);
        keys.sort();
        return keys;
    }

    static DeletionList::Row rowOf(const DeletionList& list, const QString& key)
    {
        for (const DeletionList::Row& row : list.rows())
            if (row.key == key)
                return row;
        ADD_FAILURE() << "no row " << key.toStdString();
        return {};
    }
    static std::optional<DeletionList::Tag> tagOf(const DeletionList& list, const QString& key)
    {
        return rowOf(list, key).tag;
    }

    // A linked worktree beside the repository on a new branch (or detached
    // when `branch` is empty).
    QString addWorktree(const QString& folder, const QString& branch) const
    {
        const QString path = m_git.path(folder);
        if (branch.isEmpty())
            m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"--detach"_s, path});
        else
            m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-b"_s, branch, path});
        return path;
    }
};

// Branches a checkout is on are never listed; a plain delete removes a merged
// branch, marks an unmerged one without touching it, and only the next press
// on that branch forces it.
TEST_F(DeletionListsTest, ABranchWithUnmergedCommitsGoesOnlyOnASecondPress)
{
    m_git.git(u"repo"_s, {u"branch"_s, u"merged"_s});
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"unmerged"_s});
    write(u"extra.txt"_s, "more\n");
    m_git.commit(u"repo"_s);
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"main"_s});
    addWorktree(u"repo-elsewhere"_s, u"elsewhere"_s);
    auto workspace = openRepository();
    ASSERT_TRUE(waitUntil([&] { return workspace->branchWork().branches().local.size() == 4; }));

    BranchDeletion list(workspace->branchWork(), workspace->repositoryCheckouts());
    EXPECT_EQ(sortedKeys(list), (QStringList{u"merged"_s, u"unmerged"_s}));
    EXPECT_EQ(list.message(), u"Select a branch"_s);
    EXPECT_FALSE(list.canDelete());
    EXPECT_EQ(list.buttonTitle(), u"Delete"_s);

    list.select(u"unmerged"_s);
    EXPECT_EQ(list.message(), u"Deleting unmerged from this computer"_s);
    EXPECT_FALSE(list.messageIsWarning());
    list.remove();
    EXPECT_EQ(list.buttonTitle(), u"Deleting\u2026"_s);
    EXPECT_FALSE(list.canDelete());
    // A pick while a deletion runs changes nothing.
    list.select(u"merged"_s);
    EXPECT_EQ(list.selected(), u"unmerged"_s);
    ASSERT_TRUE(waitUntil([&] { return !list.isDeleting(); }));
    EXPECT_TRUE(hasBranch(u"unmerged"_s));
    EXPECT_EQ(list.marked(), u"unmerged"_s);
    EXPECT_EQ(list.selected(), u"unmerged"_s);
    EXPECT_EQ(list.message(), u"unmerged has commits that aren't merged. Deleting it loses them on this computer, "
                              "unless they're on origin."_s);
    EXPECT_TRUE(list.messageIsWarning());
    EXPECT_EQ(list.buttonTitle(), u"Delete Anyway"_s);
    EXPECT_EQ(tagOf(list, u"unmerged"_s), (DeletionList::Tag{u"UNMERGED"_s, DeletionList::Tone::danger}));

    // Another pick keeps the mark on the first branch and does not force.
    list.select(u"merged"_s);
    EXPECT_EQ(list.buttonTitle(), u"Delete"_s);
    EXPECT_EQ(tagOf(list, u"unmerged"_s)->text, u"UNMERGED"_s);
    pressDelete(list);
    EXPECT_FALSE(hasBranch(u"merged"_s));
    EXPECT_EQ(list.message(), u"Deleted merged"_s);
    EXPECT_FALSE(list.selected());
    EXPECT_TRUE(waitUntil([&] { return sortedKeys(list) == QStringList{u"unmerged"_s}; }));

    list.select(u"unmerged"_s);
    EXPECT_EQ(list.buttonTitle(), u"Delete Anyway"_s);
    pressDelete(list);
    EXPECT_FALSE(hasBranch(u"unmerged"_s));
    EXPECT_FALSE(list.marked());
    EXPECT_EQ(list.message(), u"Deleted unmerged"_s);
    EXPECT_TRUE(waitUntil([&] { return list.rows().isEmpty(); }));
    EXPECT_TRUE(hasBranch(u"elsewhere"_s));
    EXPECT_TRUE(hasBranch(u"main"_s));
}

// A branch deleted elsewhere: a pick the list no longer holds goes; one
// pressed before the list knew fails with git's reason, and the pick goes.
TEST_F(DeletionListsTest, ABranchThatWentElsewhereLeavesThePickOrFailsWithGitsReason)
{
    m_git.git(u"repo"_s, {u"branch"_s, u"gone"_s});
    m_git.git(u"repo"_s, {u"branch"_s, u"vanishing"_s});
    auto workspace = openRepository();
    ASSERT_TRUE(waitUntil([&] { return workspace->branchWork().branches().local.size() == 3; }));
    BranchDeletion list(workspace->branchWork(), workspace->repositoryCheckouts());

    list.select(u"gone"_s);
    m_git.git(u"repo"_s, {u"branch"_s, u"-D"_s, u"gone"_s});
    pressDelete(list);
    EXPECT_FALSE(list.selected());
    EXPECT_TRUE(list.message().startsWith(u"Couldn't delete gone: "_s)) << list.message().toStdString();
    EXPECT_TRUE(list.messageIsWarning());
    EXPECT_EQ(workspace->notice(), list.message());

    list.select(u"vanishing"_s);
    EXPECT_FALSE(list.messageIsWarning());
    m_git.git(u"repo"_s, {u"branch"_s, u"-D"_s, u"vanishing"_s});
    workspace->branchWork().check();
    ASSERT_TRUE(waitUntil([&] { return !workspace->branchWork().branches().local.contains(u"vanishing"_s); }));
    EXPECT_FALSE(list.selected());
    EXPECT_FALSE(list.canDelete());
}

// Every kind of uncommitted work keeps a worktree on the first press and
// names what goes; the second press removes the folder, never the branch.
TEST_F(DeletionListsTest, AWorktreeWithUncommittedWorkGoesOnlyOnASecondPress)
{
    const struct {
        const char* name;
        std::function<void(const QString& folder)> dirty;
    } cases[] = {
        {"untracked", [this](const QString& folder) { m_git.write(folder + u"/wip.txt"_s, "draft\n"); }},
        {"modified", [this](const QString& folder) { m_git.write(folder + u"/README.md"_s, "# Changed\n"); }},
        {"staged",
         [this](const QString& folder) {
             m_git.write(folder + u"/new.txt"_s, "staged\n");
             m_git.git(folder, {u"add"_s, u"new.txt"_s});
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const QString branch = QString::fromLatin1(each.name);
        const QString folder = addWorktree(u"repo-"_s + branch, branch);
        each.dirty(folder);
        auto workspace = openRepository();
        WorktreeDeletion list(workspace->repositoryCheckouts(), workspace->branchWork(), workspace->agents(),
                              workspace->checkoutScan());
        list.select(folder);
        EXPECT_EQ(list.message(), u"Deleting repo-"_s + branch + u" from this computer."_s);
        pressDelete(list);
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_EQ(list.marked(), folder);
        EXPECT_EQ(list.message(),
                  u"repo-"_s + branch + u" has changes that aren't committed. Deleting it loses them."_s);
        EXPECT_TRUE(list.messageIsWarning());
        EXPECT_EQ(list.buttonTitle(), u"Delete Anyway"_s);
        EXPECT_EQ(tagOf(list, folder), (DeletionList::Tag{u"CHANGES"_s, DeletionList::Tone::danger}));

        pressDelete(list);
        EXPECT_FALSE(QDir(folder).exists());
        EXPECT_TRUE(hasBranch(branch));
        EXPECT_EQ(list.message(), u"Deleted repo-"_s + branch + u". "_s + branch + u" stays."_s);
        EXPECT_FALSE(list.marked());
        EXPECT_TRUE(list.rows().isEmpty());
    }
}

// The main checkout is never listed nor removed; a detached worktree reads
// "detached" and goes without a branch sentence; the worktree on screen goes
// once the window is on the main checkout.
TEST_F(DeletionListsTest, WorktreesListAllButTheMainCheckout)
{
    const QString detached = addWorktree(u"repo-loose"_s, {});
    const QString shown = addWorktree(u"repo-shown"_s, u"shown"_s);
    auto workspace = openRepository();
    WorktreeDeletion list(workspace->repositoryCheckouts(), workspace->branchWork(), workspace->agents(),
                          workspace->checkoutScan());
    EXPECT_EQ(sortedKeys(list), (QStringList{detached, shown}));
    EXPECT_EQ(list.message(), u"Select a worktree"_s);
    EXPECT_EQ(rowOf(list, detached).detail, u"detached"_s);
    EXPECT_EQ(rowOf(list, shown).detail, u"shown"_s);
    EXPECT_EQ(rowOf(list, shown).title, u"repo-shown"_s);

    std::optional<GitWorktrees::Deletion> main;
    workspace->branchWork().deleteWorktree(checkout(), Force::yes,
                                           [&](GitWorktrees::Deletion outcome) { main = outcome; });
    EXPECT_EQ(main, GitWorktrees::Deletion::failed(u"The main checkout stays."_s));

    list.select(detached);
    pressDelete(list);
    EXPECT_FALSE(QDir(detached).exists());
    EXPECT_EQ(list.message(), u"Deleted repo-loose"_s);
    EXPECT_FALSE(list.messageIsWarning());

    ASSERT_TRUE(workspace->openCheckout(shown));
    EXPECT_EQ(tagOf(list, shown), (DeletionList::Tag{u"ON SCREEN"_s, DeletionList::Tone::dim}));
    list.select(shown);
    pressDelete(list);
    EXPECT_FALSE(QDir(shown).exists());
    EXPECT_TRUE(CheckoutPath::samePath(workspace->checkout().value_or(QString()), checkout()));
    EXPECT_TRUE(list.rows().isEmpty());
}

// While a coding agent works in a worktree nothing removes it, forced or not:
// its work would go with the folder.
TEST_F(DeletionListsTest, AnAgentAtWorkKeepsItsWorktree)
{
    const QString busy = addWorktree(u"repo-busy"_s, u"busy"_s);
    auto workspace = openRepository();
    bool working = true;
    workspace->agents().agentAt = [&](const QString& folder) {
        return AgentAtWork{.terminal = CodingAgent::codex, .working = working && CheckoutPath::samePath(folder, busy)};
    };
    WorktreeDeletion list(workspace->repositoryCheckouts(), workspace->branchWork(), workspace->agents(),
                          workspace->checkoutScan());
    EXPECT_EQ(tagOf(list, busy), (DeletionList::Tag{u"CODEX"_s, DeletionList::Tone::accent}));
    list.select(busy);
    EXPECT_EQ(list.message(), u"Codex is working in repo-busy. It can be deleted once the agent stops."_s);
    EXPECT_TRUE(list.messageIsWarning());
    EXPECT_FALSE(list.canDelete());

    std::optional<GitWorktrees::Deletion> forced;
    workspace->branchWork().deleteWorktree(busy, Force::yes, [&](GitWorktrees::Deletion outcome) { forced = outcome; });
    ASSERT_TRUE(waitUntil([&] { return forced.has_value(); }));
    EXPECT_EQ(forced, GitWorktrees::Deletion::failed(u"Codex is working in repo-busy, so it stays until the agent "
                                                     "stops."_s));
    EXPECT_TRUE(QDir(busy).exists());

    working = false;
    EXPECT_TRUE(list.canDelete());
    pressDelete(list);
    EXPECT_FALSE(QDir(busy).exists());
}

// A worktree holding a submodule is one git will not remove: the dialog shows
// git's reason and removes nothing, and nothing offers to force it.
TEST_F(DeletionListsTest, AWorktreeGitRefusesToRemoveStaysWithGitsReason)
{
    m_git.init(u"library"_s);
    m_git.write(u"library/lib.c"_s, "int lib;\n");
    m_git.commit(u"library"_s);
    const QString held = addWorktree(u"repo-held"_s, u"held"_s);
    m_git.git(held, {u"-c"_s, u"protocol.file.allow=always"_s, u"submodule"_s, u"add"_s, u"--quiet"_s,
                     m_git.path(u"library"_s), u"library"_s});
    m_git.git(held, {u"commit"_s, u"--quiet"_s, u"-m"_s, u"library"_s});
    auto workspace = openRepository();
    WorktreeDeletion list(workspace->repositoryCheckouts(), workspace->branchWork(), workspace->agents(),
                          workspace->checkoutScan());
    list.select(held);
    pressDelete(list);
    EXPECT_TRUE(QDir(held).exists());
    EXPECT_FALSE(list.marked());
    EXPECT_FALSE(list.selected());
    EXPECT_TRUE(list.message().startsWith(u"Couldn't delete repo-held: "_s)) << list.message().toStdString();
    EXPECT_TRUE(list.messageIsWarning());
}

// A repository without a commit lists no branch and no worktree.
TEST_F(DeletionListsTest, AnUnbornRepositoryHasNothingToDelete)
{
    m_git.init(u"fresh"_s);
    auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
    workspace->openCheckout(m_git.path(u"fresh"_s));
    workspace->repositoryCheckouts().setRepository(QUuid::createUuid(), m_git.path(u"fresh"_s));
    BranchDeletion branches(workspace->branchWork(), workspace->repositoryCheckouts());
    WorktreeDeletion worktrees(workspace->repositoryCheckouts(), workspace->branchWork(), workspace->agents(),
                               workspace->checkoutScan());
    EXPECT_TRUE(branches.rows().isEmpty());
    EXPECT_TRUE(worktrees.rows().isEmpty());
    EXPECT_EQ(branches.message(), u"Select a branch"_s);
    EXPECT_FALSE(branches.canDelete());
    EXPECT_EQ(workspace->checkoutLabel(m_git.path(u"fresh"_s)), u"main \u2014 main checkout"_s);
}

} // namespace
