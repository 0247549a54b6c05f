/*
 * Tests the pull requests panel from the cache to the screen: its list, the section about the
 * current checkout, the header's glyphs, and each row's menu and status. Input comes from two
 * sides, requests synced into the project's cache and git commands run in the checkout. The panel
 * catches up with either only when the event loop runs, so the tests poll for the expected state
 * before they read widgets. Clicks are judged by what they leave in the app state or by the
 * checkout the workspace ends up on.
 */
#include "pull_requests_panel_fixture.h"

#include "codeview/panel_glyph.h"
#include "codeview/pull_request_row.h"
#include "codeview/sidebar_tab.h"
#include "codeview/sidebar_tabs.h"
#include "model/pull_request_cache.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

using State = PullRequestsPanel::CheckoutState;

TEST_F(PullRequestsPanelTest, ARepositoryWithoutAProjectOrRemoteSaysItIsNotConnected)
{
    const QString text = u"This repository isn't connected to a Tavrin project, so its pull requests aren't read. "
                         u"Connect it from the project's page on the board."_s;
    m_sidebar->setProject(nullptr);
    EXPECT_EQ(panel().note().text(), text);
    EXPECT_TRUE(panel().rows().isEmpty());
    // The second way of not being connected: the project is there but has no remote. It must read
    // the same as having no project at all.
    m_project->setRemote(nullptr);
    m_sidebar->setProject(m_project);
    EXPECT_EQ(panel().note().text(), text);
    EXPECT_EQ(panel().checkoutSection(), nullptr);
}

TEST_F(PullRequestsPanelTest, ListsTheCachedRequestsOldestFirstAndFollowsEverySync)
{
    EXPECT_EQ(panel().note().text(), u"No open pull requests."_s);
    EXPECT_FALSE(panel().note().isHidden());
    EXPECT_EQ(texts(panel().header()), QStringList{u"OPEN"_s});
    // With nothing open the tab has no badge at all, rather than a "0".
    EXPECT_EQ(m_sidebar->tabs().tabs()[3]->badge(), std::nullopt);

    PullRequest draft = request(12, u"feature/login"_s, day(3), u"Sign in with a passkey"_s);
    draft.isDraft = true;
    draft.latestCommit = PullRequest::LatestCommit{{u"FAILURE"_s}};
    // Handed over with the later request first, so the row order shows the panel's own sorting: #9
    // of day 1 comes before #12 of day 3.
    sync({draft, request(9, u"fix/crash"_s, day(1), u"Stop the crash"_s)});

    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 2; }));
    EXPECT_TRUE(panel().note().isHidden());
    EXPECT_EQ(texts(panel().header()), (QStringList{u"OPEN"_s, u"2"_s}));
    EXPECT_EQ(m_sidebar->tabs().tabs()[3]->badge(), u"2"_s);
    PullRequestRow* oldest = panel().rows()[0];
    PullRequestRow* newest = panel().rows()[1];
    EXPECT_EQ(texts(*oldest), (QStringList{u"#9"_s, u"Stop the crash"_s, u"fix/crash"_s,
                                           u"Not checked out on this computer"_s}));
    // This request came without a latest commit, so there are no checks to report and the row has
    // no label for them.
    EXPECT_EQ(oldest->checks(), nullptr);
    EXPECT_FALSE(oldest->showsDraft());
    EXPECT_TRUE(newest->showsDraft());
    ASSERT_NE(newest->checks(), nullptr);
    EXPECT_TRUE(texts(*newest).contains(u"checks failing"_s));
    // The commit is shortened to the first seven digits of the head that request() sets.
    EXPECT_EQ(newest->checks()->toolTip(), u"How the checks on 0123456 stood at the last read"_s);
    EXPECT_EQ(newest->toolTip(), u"Review #12 \u2014 read every file and merge"_s);

    // The same number with a new title, and no #12. One sync therefore has to both update a row
    // and remove one.
    sync({request(9, u"fix/crash"_s, day(1), u"Stop the crash at start"_s)});
    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 1; }));
    EXPECT_EQ(panel().rows()[0]->titleLabel().text(), u"Stop the crash at start"_s);
}

TEST_F(PullRequestsPanelTest, GitLabMergeRequestsAreNumberedWithABang)
{
    // Replaces the GitHub remote of the fixture before the sync. The provider alone turns #12 into
    // !12, in the number, the tooltip and the menu.
    connect(Provider::gitlab);
    sync({request(12, u"feature"_s, day(1))});
    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 1; }));
    PullRequestRow* row = panel().rows()[0];
    EXPECT_EQ(PullRequestRow::numberText(*m_project->livePullRequests()[0]), u"!12"_s);
    EXPECT_EQ(row->toolTip(), u"Review !12 \u2014 read every file and merge"_s);
    // makeMenu() hands the menu to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(row->makeMenu());
    EXPECT_EQ(titles(*menu), (QStringList{u"Review !12"_s, u"Make a Worktree for It"_s}));
}

TEST_F(PullRequestsPanelTest, TheCheckoutSectionSaysWhatItsBranchCanDo)
{
    // On the default branch, "main" when the remote has not said.
    ASSERT_NE(panel().checkoutSection(), nullptr);
    EXPECT_EQ(panel().checkoutState(), State::defaultBranch);
    EXPECT_EQ(texts(*panel().checkoutSection()),
              (QStringList{u"THIS CHECKOUT"_s, u"main"_s,
                           u"This is main, which pull requests merge into. Switch to a branch to open one, or open "
                           u"one from any branch with +."_s}));

    // A branch with nothing of its own has nothing to propose once the
    // check has answered.
    m_git.git(checkout(), {u"switch"_s, u"-c"_s, u"feature"_s});
    m_workspace->reloadCheckouts();
    // The answer comes from a check that runs apart from the reload, so the state is waited for.
    ASSERT_TRUE(waitUntil([&] { return panel().checkoutState() == State::nothingToPropose; }));
    EXPECT_TRUE(texts(*panel().checkoutSection())
                    .contains(u"Nothing on feature that main doesn't already have. Commit something here to open a "
                              u"pull request."_s));

    // A commit moves the scan's base commit, so the check runs again.
    m_git.commit(u"repo"_s, u"work"_s);
    ASSERT_TRUE(waitUntil([&] { return panel().checkoutState() == State::propose; }));
    auto* propose = panel().checkoutSection()->findChild<OutlineButton*>(u"openPullRequest"_s);
    ASSERT_NE(propose, nullptr);
    EXPECT_EQ(propose->toolTip(), u"Push feature and open a pull request from it into main"_s);
    QTest::mouseClick(propose, Qt::LeftButton);
    // The click opens no dialog here. It leaves the project and the branch in the app state, and
    // that is what the test reads.
    EXPECT_EQ(m_state.branchModals().openingChangeProjectID(), m_project->id());
    ASSERT_TRUE(m_state.branchModals().openingChangeBranch());
    EXPECT_EQ(m_state.branchModals().openingChangeBranch()->name, u"feature"_s);
    EXPECT_EQ(m_state.branchModals().openingChangeBranch()->checkout, QUrl::fromLocalFile(checkout()));

    // A cached request from the branch names it, even on the default branch.
    sync({request(4, u"feature"_s, day(2)), request(3, u"feature"_s, day(1))});
    ASSERT_TRUE(waitUntil([&] { return texts(*panel().checkoutSection()).contains(u"#3 is open for it"_s); }));
    EXPECT_EQ(panel().checkoutState(), State::open);
    auto* review = panel().checkoutSection()->findChild<QuietButton*>(u"reviewCheckout"_s);
    ASSERT_NE(review, nullptr);
    QTest::mouseClick(review, Qt::LeftButton);
    EXPECT_EQ(m_state.gate().gatePullRequestNodeID(), u"PR_3"_s);
    EXPECT_EQ(m_state.gate().gateProjectID(), m_project->id());
}

TEST_F(PullRequestsPanelTest, ADetachedCheckoutHasNoSection)
{
    // With HEAD detached there is no branch that a request could come from, so the section goes
    // away and the header keeps its heading.
    m_git.git(checkout(), {u"switch"_s, u"--detach"_s, u"HEAD"_s});
    m_workspace->reloadCheckouts();
    ASSERT_TRUE(waitUntil([&] { return panel().checkoutSection() == nullptr; }));
    EXPECT_EQ(texts(panel().header()), QStringList{u"OPEN"_s});
}

TEST_F(PullRequestsPanelTest, ThePlusOpensTheDialogWithTheBranchOnlyWhereOneCanBeProposed)
{
    auto* plus = panel().header().findChild<PanelGlyph*>(u"newPullRequest"_s);
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(m_state.branchModals().openingChangeProjectID(), m_project->id());
    // The checkout is on main, so the dialog is asked for without a branch.
    EXPECT_EQ(m_state.branchModals().openingChangeBranch(), std::nullopt);

    // Cleared so that the first click's request is not still standing when the panel is asked
    // again.
    m_state.branchModals().setOpeningChangeProjectID(std::nullopt);
    m_git.git(checkout(), {u"switch"_s, u"-c"_s, u"feature"_s});
    m_workspace->reloadCheckouts();
    // Called right after the reload, without waiting for a checkout state. The branch is passed on
    // although no commit has been made on it yet.
    panel().openNewChange();
    ASSERT_TRUE(m_state.branchModals().openingChangeBranch());
    EXPECT_EQ(*m_state.branchModals().openingChangeBranch(),
              (BranchModals::LocalBranch{u"feature"_s, QUrl::fromLocalFile(checkout()), 1}));

    auto* all = panel().header().findChild<PanelGlyph*>(u"allPullRequests"_s);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->toolTip(), u"Every pull request on brindle/tavrin, open and closed"_s);
    // Reached by Tab and pressed with Space, which covers the glyph's keyboard path; the plus was
    // clicked with the mouse.
    all->setFocus(Qt::TabFocusReason);
    QTest::keyClick(all, Qt::Key_Space);
    EXPECT_EQ(m_state.place().changesProjectID(), m_project->id());
}

TEST_F(PullRequestsPanelTest, ARowMakesAWorktreeForItsBranchAndThenShowsItOnScreen)
{
    // The branch has to exist in the repository for a worktree to be made from it. It is created
    // without switching, so the main checkout stays on main.
    m_git.git(checkout(), {u"branch"_s, u"feature"_s});
    sync({request(7, u"feature"_s, day(1))});
    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 1; }));
    std::unique_ptr<QMenu> menu(panel().rows()[0]->makeMenu());
    entry(*menu, u"Make a Worktree for It"_s)->trigger();
    // The row and its menu go when the row is drawn again.
    menu.reset();
    // The size is tested before the index, as the list may be empty while rows are being drawn
    // again. If the wait fails, the workspace's notice is printed with it. Row pointers from
    // before the wait must not be used after it.
    ASSERT_TRUE(waitUntil([&] {
        return panel().rows().size() == 1 && panel().rows()[0]->checkout().isCurrent;
    })) << m_workspace->notice().value_or(QString()).toStdString();
    PullRequestRow* row = panel().rows()[0];
    EXPECT_EQ(row->statusLabel().text(), u"On screen"_s);
    menu.reset(row->makeMenu());
    // The branch is already on screen, so the menu has neither a worktree to make nor a checkout
    // to open.
    EXPECT_EQ(titles(*menu), QStringList{u"Review #7"_s});
    menu.reset();

    // Back on the main checkout the row offers to open the worktree again.
    m_workspace->openCheckout(checkout());
    // A tree that is not current tells this state from both others: no tree means not checked out,
    // and a current one means on screen.
    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 1 && panel().rows()[0]->checkout().tree &&
                                       !panel().rows()[0]->checkout().isCurrent; }));
    EXPECT_EQ(panel().rows()[0]->statusLabel().text(), u"Checked out on this computer"_s);
    menu.reset(panel().rows()[0]->makeMenu());
    entry(*menu, u"Open Its Checkout"_s)->trigger();
    menu.reset();
    // The workspace has left the main checkout again.
    EXPECT_NE(m_workspace->checkout(), checkout());
}

// Checks the wording without a panel. An empty Checkout means the branch is nowhere on this
// computer, making a worktree has its own text, and with a tree present isCurrent decides between
// "Checked out on this computer" and "On screen".
TEST(PullRequestRowStatus, SaysWhereTheBranchIsCheckedOut)
{
    const GitRepository::Worktree tree{u"/work/feature"_s, u"feature"_s, false};
    using Checkout = PullRequestRow::Checkout;
    EXPECT_EQ(PullRequestRow::statusText(Checkout{}), u"Not checked out on this computer"_s);
    EXPECT_EQ(PullRequestRow::statusText(Checkout{.isMaking = true}), u"Making a worktree\u2026"_s);
    EXPECT_EQ(PullRequestRow::statusText(Checkout{.tree = tree}), u"Checked out on this computer"_s);
    EXPECT_EQ(PullRequestRow::statusText(Checkout{.tree = tree, .isCurrent = true}), u"On screen"_s);
}

} // namespace
