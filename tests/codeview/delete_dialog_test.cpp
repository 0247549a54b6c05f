/*
 * Checks the dialog that deletes branches or worktrees, against real git repositories. The dialog
 * shows whatever deletion list it is given: selecting and removing go to the list, and the rows,
 * the status line and the button follow its state. What git would lose is first marked, and a
 * second press deletes it. Git answers later, so tests wait for the list to finish before they
 * compare; for screens of a running deletion, a list that holds its answer back is used instead.
 */
#include "code_view_fixture.h"

#include "code/workspace/branch_deletion.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/worktree_deletion.h"
#include "codeview/deletable_row.h"
#include "codeview/delete_dialog.h"
#include "support/render_screens.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QApplication>

namespace {

// A list whose deletions wait until the test lets them end, so the dialog
// can be seen while one runs.
template <typename List> class Held : public List {
public:
    using List::List;
    // Filled once a removal has reached run(). Calling it hands the list its outcome and ends the
    // deletion; calling it while still empty throws std::bad_function_call.
    std::function<void(DeletionList::Outcome)> held;

protected:
    // Git is not asked here, so the branch or worktree stays as it is, whatever outcome the test
    // reports later.
    void run(const QString&, Force, std::function<void(DeletionList::Outcome)> finish) override
    {
        held = std::move(finish);
    }
};

// Gives each test a shown host window for its dialogs, since a child widget is visible only when
// its parents are, and notes in a flag when a dialog asks to be closed.
class DeleteDialogTest : public CodeViewTest {
protected:
    void SetUp() override
    {
        CodeViewTest::SetUp();
        m_host.resize(900, 700);
        m_host.show();
    }

    // Waits until the given number of local branches has been read. The number includes main,
    // which the dialog doesn't offer: with 3 branches it has 2 rows.
    void openRepository(int branches)
    {
        linkRepository();
        ASSERT_TRUE(waitUntil([&] { return m_workspace.branchWork().branches().local.size() == branches; }));
    }

    // The dialog is a child of the host, which deletes it at the end of the test. A test that
    // needs it gone earlier, so that it isn't in the next screen, deletes it itself or holds it in
    // a unique_ptr; Qt then takes it off the host's children.
    DeleteDialog* makeDialog(DeletionList* list, const QString& title = u"repo"_s)
    {
        auto* dialog = new DeleteDialog(
            title, list, [this] { m_closed = true; }, &m_host);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    // Gives null when no row has the key. The rows are built anew when the list is read again, so
    // look a row up when it is needed and don't keep it across a wait.
    static DeletableRow* rowFor(const DeleteDialog& dialog, const QString& key)
    {
        for (DeletableRow* row : dialog.rows())
            if (row->row().key == key)
                return row;
        return nullptr;
    }

    // Renders the dialog's host in every look under `name`.
    void render(const QString& name) { renderScreens(m_host, u"panels"_s, name); }

    // As a member of the derived class it is destroyed before the base fixture's members, so
    // dialogs still open go before the workspace their lists refer to.
    QWidget m_host;
    bool m_closed = false;
};

// A merged branch goes on one click; an unmerged one is marked first, in the
// danger colour, and goes on the second press; the keyboard alone does the
// same, and Done closes.
TEST_F(DeleteDialogTest, DeletesAMergedBranchAndAnUnmergedOneOnlyOnTheSecondPress)
{
    // This branch points at main's own commit, so deleting it loses nothing.
    m_git.git(u"repo"_s, {u"branch"_s, u"merged"_s});
    // This one gets a commit that main lacks. Main is checked out again afterwards, because git
    // refuses to delete the branch that is checked out.
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"unmerged"_s});
    m_git.write(u"repo/extra.txt"_s, "more\n");
    m_git.commit(u"repo"_s);
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"main"_s});
    openRepository(3);
    DeleteDialog* dialog = makeDialog(new BranchDeletion(m_workspace.branchWork(), m_workspace.repositoryCheckouts()));
    ASSERT_EQ(dialog->rows().size(), 2);
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    EXPECT_EQ(dialog->status()->text(), u"Select a branch"_s);

    QTest::mouseClick(rowFor(*dialog, u"merged"_s), Qt::LeftButton);
    EXPECT_EQ(dialog->status()->text(), u"Deleting merged from this computer"_s);
    EXPECT_EQ(rowFor(*dialog, u"merged"_s)->markColour(), dialog->look().palette.accent);
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    // A read of the branches begun before git deleted one may shorten the
    // list before the deletion's own answer comes in: both are waited for.
    ASSERT_TRUE(waitUntil([&] { return !dialog->list().isDeleting() && dialog->rows().size() == 1; }));
    EXPECT_EQ(dialog->status()->text(), u"Deleted merged"_s);

    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->window()));
    // From the frame, Tab reaches the close control, then the row.
    DeletableRow* unmerged = rowFor(*dialog, u"unmerged"_s);
    dialog->setFocus();
    QTest::keyClick(dialog, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), unmerged);
    QTest::keyClick(unmerged, Qt::Key_Space);
    EXPECT_TRUE(unmerged->row().isSelected);
    // The order runs from the row to Done and only then to Delete, so the deleting button is the
    // last stop.
    QTest::keyClick(unmerged, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog->doneButton());
    QTest::keyClick(dialog->doneButton(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog->deleteButton());
    QTest::keyClick(dialog->deleteButton(), Qt::Key_Space);
    // The first press ends in a changed title, not in a deletion. The branch is looked up in git
    // below to prove that it is still there.
    ASSERT_TRUE(waitUntil([&] { return dialog->deleteButton()->title() == u"Delete Anyway"_s; }));
    // A read of the branches meanwhile builds the rows anew: the row is looked up again.
    EXPECT_EQ(rowFor(*dialog, u"unmerged"_s)->markColour(), dialog->look().palette.danger);
    EXPECT_EQ(dialog->status()->colour(), dialog->look().palette.danger);
    // With --verify, rev-parse ends with status 0 only if the name resolves, so 0 means that the
    // branch exists.
    EXPECT_EQ(m_git.run(u"repo"_s, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/unmerged"_s}).status, 0);
    QTest::keyClick(dialog->deleteButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !dialog->list().isDeleting() && dialog->rows().isEmpty(); }));
    EXPECT_TRUE(dialog->emptyNote()->isVisible());
    EXPECT_EQ(dialog->status()->text(), u"Deleted unmerged"_s);

    QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
    EXPECT_TRUE(m_closed);
}

// The delete-branch dialog with nothing to delete, while a deletion runs,
// after a failure, and full with a marked branch.
TEST_F(DeleteDialogTest, BranchDialogScreens)
{
    // Main alone is not offered, so the first screen is the empty one.
    openRepository(1);
    {
        std::unique_ptr<DeleteDialog> dialog(
            makeDialog(new BranchDeletion(m_workspace.branchWork(), m_workspace.repositoryCheckouts())));
        render(u"delete-branch-empty"_s);
    }
    for (const QString& name : {u"gone"_s, u"chore/update-dependencies"_s, u"fix/12-login-crash"_s,
                                u"feature/a-branch-name-long-enough-to-be-cut-in-the-middle-of-its-row"_s, u"spike"_s,
                                u"release/2026-12"_s, u"wip"_s, u"docs"_s})
        m_git.git(u"repo"_s, {u"branch"_s, name});
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"unmerged"_s});
    m_git.write(u"repo/extra.txt"_s, "more\n");
    m_git.commit(u"repo"_s);
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"main"_s});
    // The branches were made directly with git, so the workspace is told to read them again. The
    // count is main, the eight from the loop and the unmerged one: 10.
    m_workspace.branchWork().check();
    ASSERT_TRUE(waitUntil([&] { return m_workspace.branchWork().branches().local.size() == 10; }));

    {
        auto* list = new Held<BranchDeletion>(m_workspace.branchWork(), m_workspace.repositoryCheckouts());
        std::unique_ptr<DeleteDialog> dialog(makeDialog(list));
        list->select(u"spike"_s);
        // Reaches the held run(), so the deletion stays under way while the busy state is checked
        // and rendered.
        list->remove();
        EXPECT_EQ(dialog->deleteButton()->title(), u"Deleting\u2026"_s);
        EXPECT_FALSE(dialog->deleteButton()->isEnabled());
        render(u"delete-branch-busy"_s);
        // Ends the held deletion with a failure. The status takes the danger colour within this
        // call, so no wait is needed before the check.
        list->held({DeletionList::Result::failed, u"Couldn't delete spike: error: cannot lock ref "
                                                  "'refs/heads/spike': unable to resolve reference"_s});
        EXPECT_EQ(dialog->status()->colour(), dialog->look().palette.danger);
        render(u"delete-branch-problem"_s);
    }
    DeleteDialog* dialog = makeDialog(new BranchDeletion(m_workspace.branchWork(), m_workspace.repositoryCheckouts()));
    dialog->list().select(u"unmerged"_s);
    dialog->list().remove();
    // The unmerged branch is marked only once the first attempt has been answered; rendering
    // earlier would show the dialog without the mark.
    ASSERT_TRUE(waitUntil([&] { return dialog->list().marked().has_value(); }));
    render(u"delete-branch-full"_s);
}

// The delete-worktree dialog empty, and full with a changed worktree, a
// detached one, the one on screen and one an agent works in.
TEST_F(DeleteDialogTest, WorktreeDialogScreens)
{
    openRepository(1);
    {
        std::unique_ptr<DeleteDialog> dialog(
            makeDialog(new WorktreeDeletion(m_workspace.repositoryCheckouts(), m_workspace.branchWork(),
                                            m_workspace.agents(), m_workspace.checkoutScan())));
        render(u"delete-worktree-empty"_s);
    }
    const QString changed = m_git.path(u"repo-changed"_s);
    const QString agent = m_git.path(u"repo-agent"_s);
    m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-b"_s, u"task/changed"_s, changed});
    m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-b"_s, u"task/agent"_s, agent});
    m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"--detach"_s, m_git.path(u"repo-detached"_s)});
    // An untracked file is enough to make this worktree count as changed.
    m_git.write(changed + u"/wip.txt"_s, "draft\n");
    // Answers for every folder, but reports work only in the agent's one. Paths are compared with
    // samePath, as the folder asked for may be spelled differently from the one git was given.
    m_workspace.agents().agentAt = [agent](const QString& folder) {
        return AgentAtWork{.terminal = CodingAgent::claude, .working = CheckoutPath::samePath(folder, agent)};
    };
    m_workspace.reloadCheckouts();
    // The repository's own checkout and the three worktrees added above.
    ASSERT_EQ(m_workspace.checkouts().size(), 4);

    DeleteDialog* dialog = makeDialog(new WorktreeDeletion(m_workspace.repositoryCheckouts(), m_workspace.branchWork(),
                                                           m_workspace.agents(), m_workspace.checkoutScan()));
    dialog->list().select(changed);
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->list().marked().has_value(); }));
    // The first press left the worktree in place, marked and with a tag that says why.
    EXPECT_EQ(rowFor(*dialog, changed)->row().tag->text, u"CHANGES"_s);
    render(u"delete-worktree-full"_s);

    dialog->list().select(agent);
    // Changes can be overridden by a second press, but an agent at work can't: the button stays
    // disabled for that worktree.
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    render(u"delete-worktree-problem"_s);
    delete dialog;

    // The outcome is not delivered in this test, so the dialog stays busy until it is destroyed at
    // the end of the scope.
    auto* held = new Held<WorktreeDeletion>(m_workspace.repositoryCheckouts(), m_workspace.branchWork(),
                                            m_workspace.agents(), m_workspace.checkoutScan());
    std::unique_ptr<DeleteDialog> busy(makeDialog(held));
    held->select(m_git.path(u"repo-detached"_s));
    held->remove();
    EXPECT_EQ(busy->deleteButton()->title(), u"Deleting\u2026"_s);
    render(u"delete-worktree-busy"_s);
}

} // namespace
