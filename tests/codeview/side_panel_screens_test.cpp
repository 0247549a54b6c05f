/*
 * Brings the pull requests and log panels into one state after another and renders the sidebar's
 * window in each. The assertions mainly make sure that a state has been reached before its picture
 * is taken, as the panels catch up with git and the cache only while the event loop runs. The
 * steps build on each other, so their order matters.
 */
#include "pull_requests_panel_fixture.h"

#include "codeview/log_panel.h"
#include "codeview/log_row.h"
#include "codeview/pull_request_row.h"
#include "support/render_screens.h"
#include "ui/styled_label.h"

using namespace Qt::StringLiterals;

namespace {

class SidePanelScreensTest : public PullRequestsPanelTest {
protected:
    void render(const QString& name) { renderScreens(m_window, u"panels"_s, name); }
};

TEST_F(SidePanelScreensTest, PullRequestsInEachState)
{
    m_project->setRemote(nullptr);
    m_sidebar->setProject(m_project);
    ASSERT_FALSE(panel().note().isHidden());
    render(u"pulls-problem"_s);

    connect(Provider::github);
    m_sidebar->setProject(m_project);
    ASSERT_EQ(panel().note().text(), u"No open pull requests."_s);
    render(u"pulls-empty"_s);

    // Only this branch exists locally, because a worktree is made from it further down.
    m_git.git(checkout(), {u"branch"_s, u"feature/passkeys"_s});
    PullRequest draft = request(12, u"feature/sign-in-with-a-passkey-on-every-device"_s, day(3),
                                u"Sign in with a passkey on every device that has one"_s);
    draft.isDraft = true;
    draft.latestCommit = PullRequest::LatestCommit{{u"FAILURE"_s}};
    PullRequest passing = request(9, u"feature/passkeys"_s, day(1), u"Keep the passkeys in the keychain"_s);
    passing.latestCommit = PullRequest::LatestCommit{{u"SUCCESS"_s}};
    sync({draft, passing, request(14, u"fix/crash"_s, day(4), u"Stop the crash at start"_s)});
    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 3; }));
    // The keyboard on the second row shows its ring.
    ASSERT_TRUE(waitUntil([&] { return panel().rows()[1]->isVisible(); }));
    // Rows run from oldest to newest: #9 of day 1, #12 of day 3, #14 of day 4. The ring therefore
    // lands on the long draft, while the worktree steps below watch row 0, which is #9.
    panel().rows()[1]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return panel().rows()[1]->focusRing() != nullptr; }));
    render(u"pulls-full"_s);

    m_workspace->branchWork().makeWorktree(u"feature/passkeys"_s);
    // A passing state, caught while the worktree is still being made and rendered before the next
    // wait lets it finish.
    ASSERT_TRUE(waitUntil([&] { return panel().rows()[0]->checkout().isMaking; }));
    render(u"pulls-busy"_s);
    ASSERT_TRUE(waitUntil([&] { return panel().rows().size() == 3 && panel().rows()[0]->checkout().isCurrent; }));
    render(u"pulls-on-screen"_s);
}

TEST_F(SidePanelScreensTest, LogInEachState)
{
    LogPanel& log = m_sidebar->logPanel();
    // The message goes in as raw bytes on standard input and is not valid UTF-8, since accented
    // letters take one byte each. The literal is split after \xe9 because a hex escape takes in
    // every hex digit that follows, and the next letter is an "e".
    m_git.gitBytes(checkout(), {u"commit"_s, u"--allow-empty"_s, u"-F"_s, u"-"_s},
                   "Cr\xe8me br\xfbl\xe9" "e for the caf\xe9, written by a tool that ignored the charset\n");
    m_git.git(checkout(), {u"commit"_s, u"--allow-empty"_s, u"-m"_s,
                           u"A headline long enough that it has to wrap onto a second line and then be cut"_s});
    m_workspace->setSidebarMode(CodeWorkspace::SidebarMode::log);
    ASSERT_TRUE(waitUntil([&] { return log.rows().size() == 4; }));
    log.pickBase(log.rows()[2]->entry());
    // The log is asked for again after the base is picked, and the wait below makes sure its rows
    // are on screen before one gets the focus.
    m_workspace->setSidebarMode(CodeWorkspace::SidebarMode::log);
    ASSERT_TRUE(waitUntil([&] { return log.rows()[1]->isVisible(); }));
    log.rows()[1]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return log.rows()[1]->focusRing() != nullptr; }));
    render(u"log-full"_s);

    m_workspace->setSidebarMode(CodeWorkspace::SidebarMode::files);
    render(u"files-base-menu"_s);

    m_git.init(u"empty"_s);
    m_workspace->openCheckout(m_git.path(u"empty"_s));
    m_workspace->setSidebarMode(CodeWorkspace::SidebarMode::log);
    // Waits for the scan of a repository without commits, so that the note shown is about an empty
    // log and not about one still unread.
    ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().scan().has_value(); }));
    ASSERT_FALSE(log.note().isHidden());
    render(u"log-empty"_s);
}

} // namespace
