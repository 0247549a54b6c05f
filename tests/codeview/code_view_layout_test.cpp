/*
 * Checks how the code section shares its space between the sidebar, the file, the agent pane, the
 * terminals and the bar below, and what that bar says. The first tests call the size arithmetic
 * directly with numbers; the rest build a real view on the fixture's workspace and compare
 * geometry, visibility and texts. Sizes and flags live in the workspace's layout, which writes
 * them to the fixture's settings, so a test can set a wish before the view exists or read a choice
 * back through a second layout. Changes in the repository are noticed with a delay, so tests poll
 * for them before they compare.
 */
#include "code_view_fixture.h"

#include "codeview/bar_toggle.h"
#include "codeview/claude_pane.h"
#include "codeview/code_file_header.h"
#include "codeview/code_main.h"
#include "codeview/code_sidebar.h"
#include "codeview/code_welcome.h"
#include "codeview/panel_bar.h"
#include "codeview/terminal_panel.h"
#include "screenkit/change_stepper.h"
#include "support/render_screens.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"

#include <QTest>

namespace {

// One row of the width table: the wished panes and widths, the width of the whole section, and the
// widths expected for the sidebar and the agent pane. The two results don't add up to the total,
// because the file and the dividers take the rest.
struct WidthCase {
    const char* name;
    CodeView::Wishes wishes;
    double total;
    double sidebar;
    double agent;
};

} // namespace

// The widths the section gives its panes, from the layout's worked examples.
TEST(CodeViewWidths, FollowTheWishesWithinWhatTheMainPaneLeaves)
{
    // Each visible side pane costs its width plus a 7 wide divider, and the main pane asks for
    // 360. At 1000 the sidebar may take 1000 - 360 - 14 - 320 = 306 of its 600, with the agent
    // pane counted at its least width, 320. At 900 the same sum gives 206, so the least sidebar
    // width, 260, wins and the main pane drops to 306. With the sidebar hidden only one divider
    // counts: 1200 - 360 - 7 = 833.
    const WidthCase cases[] = {
        {"wide enough for both wishes", {true, 300, true, 480}, 1200, 300, 480},
        {"a wide sidebar wish is cut to the room", {true, 600, true, 480}, 1000, 306, 320},
        {"narrow: both least widths win over the main pane", {true, 300, true, 480}, 900, 260, 320},
        {"no agent pane: the sidebar gets its room", {true, 600, false, 480}, 1000, 600, 0},
        {"sidebar hidden: the agent pane gets its room", {false, 300, true, 900}, 1200, 300, 833},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(CodeView::sidebarWidth(c.wishes, c.total), c.sidebar);
        // The agent width is compared only when that pane is wished, so the 0 in the row without
        // an agent pane is a filler and not an expected result.
        if (c.wishes.showsAgent) {
            EXPECT_DOUBLE_EQ(CodeView::agentPaneWidth(c.wishes, c.total), c.agent);
        }
    }
}

TEST(CodeViewWidths, TheTerminalsKeepTheirLeastHeightInALowSection)
{
    // The first number is the wished height, the second the height of the section. A section of
    // 300 has no room for 260, and the result stops at 110, the same least height a drag of the
    // divider ends at.
    EXPECT_DOUBLE_EQ(CodeView::terminalHeight(260, 300), 110);
    EXPECT_DOUBLE_EQ(CodeView::terminalHeight(260, 700), 260);
}

TEST_F(CodeViewTest, ShowsTheWelcomeUntilARepositoryIsLinkedWhateverThePanesWish)
{
    // Both panes are wished before any repository is linked, so the checks below show that the
    // welcome wins over stored wishes and that the wishes take effect once there is a checkout.
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    CodeView& view = makeView();
    EXPECT_TRUE(view.welcome()->isVisible());
    EXPECT_FALSE(view.main()->isVisible());

    linkRepository();
    EXPECT_TRUE(waitUntil([&] { return view.main()->isVisible(); }));
    EXPECT_FALSE(view.welcome()->isVisible());
    // The bar takes 28 at the bottom and one more pixel separates it from the panes, hence 29. The
    // sidebar and the agent pane keep this full height although the terminals are shown.
    EXPECT_EQ(view.sidebar()->geometry(), QRect(0, 0, 300, 800 - 29));
    EXPECT_EQ(view.agentPlace()->geometry(), QRect(1200 - 480, 0, 480, 800 - 29));
    // The main pane starts after the sidebar and its divider, 300 + 7.
    EXPECT_EQ(view.main()->geometry().left(), 307);
    // The agent pane and its divider take 480 + 7 on the right. QRect::right() is the last column
    // inside the rectangle, not the one after it, so one more is taken off: 712.
    EXPECT_EQ(view.main()->geometry().right(), 1200 - 487 - 1);
    EXPECT_EQ(view.panelBar()->geometry(), QRect(0, 800 - 28, 1200, 28));
    // No agent works in the checkout: the pane says so.
    EXPECT_EQ(view.agentPlace()->sessionView(), nullptr);
    EXPECT_EQ(view.agentPlace()->emptyText(),
              u"No agent works in this checkout. Hand a task to an agent from its card or its page."_s);
    EXPECT_TRUE(view.terminalPanel()->isVisible());
    // The outer segments of the bar are as wide as the pane above plus its divider, so their edges
    // line up with the main pane's: 300 + 7 here and 480 + 7 for the agent.
    EXPECT_EQ(view.panelBar()->files()->width(), 307);
    EXPECT_EQ(view.panelBar()->agent()->width(), 487);

    // Unlinking the last repository brings the welcome back.
    m_workspace.repoLinks().remove(*m_workspace.repositoryCheckouts().repoID());
    EXPECT_TRUE(waitUntil([&] { return view.welcome()->isVisible(); }));
    EXPECT_FALSE(view.main()->isVisible());
}

TEST_F(CodeViewTest, WithoutACheckoutNeitherTheAgentPaneNorTheTerminalsShow)
{
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    CodeView& view = makeView();
    linkRepository();
    // Closing the repository leaves its link in place. That tells "linked but no checkout open"
    // from "nothing linked": the main pane and the sidebar stay and the welcome does not return,
    // while the panes that need a checkout go, together with their segments in the bar.
    m_workspace.repositories().closeRepository();
    ASSERT_FALSE(m_workspace.checkout());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.main()->isVisible());
    EXPECT_TRUE(view.sidebar()->isVisible());
    EXPECT_FALSE(view.agentPlace()->isVisible());
    EXPECT_FALSE(view.terminalPanel()->isVisible());
    EXPECT_FALSE(view.panelBar()->agent()->isVisible());
    EXPECT_FALSE(view.panelBar()->terminal()->isVisible());
}

TEST_F(CodeViewTest, ThePanelBarTogglesThePanesAndStoresTheChoice)
{
    CodeView& view = makeView();
    linkRepository();
    QCoreApplication::processEvents();
    // The agent pane starts hidden, so the one click below has to show it. The files start shown,
    // so the same click on their segment hides them.
    ASSERT_FALSE(view.agentPlace()->isVisible());
    QTest::mouseClick(view.panelBar()->agent(), Qt::LeftButton);
    EXPECT_TRUE(view.agentPlace()->isVisible());
    EXPECT_TRUE(view.panelBar()->agent()->content().isOn);
    QTest::mouseClick(view.panelBar()->terminal(), Qt::LeftButton);
    EXPECT_TRUE(view.terminalPanel()->isVisible());
    EXPECT_EQ(view.terminalPanel()->height(), 260);
    QTest::mouseClick(view.panelBar()->files(), Qt::LeftButton);
    EXPECT_FALSE(view.sidebar()->isVisible());
    // With the sidebar its divider goes too, so the main pane starts at 0 and not at 7.
    EXPECT_EQ(view.main()->geometry().left(), 0);
    // A new layout read from the same settings has every choice.
    CodeLayout stored(m_defaults);
    // The flag showsBrowser belongs to the files segment, which was clicked off; the other two
    // were clicked on.
    EXPECT_FALSE(stored.flag(CodeLayout::Flag::showsBrowser));
    EXPECT_TRUE(stored.flag(CodeLayout::Flag::showsTerminal));
    EXPECT_TRUE(stored.flag(CodeLayout::Flag::showsClaude));
}

namespace {

// Drags from the middle of `divider` by `by`, step by step, noting the stored
// size after each step. The divider moves as its pane grows, so the pointer
// is moved in its window's coordinates.
QList<double> drag(QWidget& divider, QPoint by, const std::function<double()>& stored)
{
    // The start is kept in window coordinates and turned into the divider's own only when an event
    // is sent. Were the divider's coordinates kept, each move of the divider would shift the
    // pointer with it and the distance dragged would come out wrong.
    QWidget* window = divider.window();
    const QPoint start = divider.mapTo(window, divider.rect().center());
    const auto at = [&](QPoint offset) { return divider.mapFrom(window, start + offset); };
    QTest::mousePress(&divider, Qt::LeftButton, {}, at({}));
    QList<double> sizes;
    constexpr int steps = 4;
    for (int step = 1; step <= steps; ++step) {
        // The offset is a share of the whole way, not a step added to the last one: for 100 the
        // pointer stands at 25, 50, 75 and 100 from the start.
        QTest::mouseMove(&divider, at(by * step / steps));
        sizes.append(stored());
    }
    QTest::mouseRelease(&divider, Qt::LeftButton, {}, at(by));
    return sizes;
}

} // namespace

TEST_F(CodeViewTest, DraggingADividerStoresEveryWidthItPassesWithinItsLimits)
{
    m_workspace.layout().setSize(600, CodeLayout::Size::browserWidth);
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    CodeView& view = makeView({1000, 700});
    linkRepository();
    QCoreApplication::processEvents();
    CodeLayout& layout = m_workspace.layout();
    const auto browser = [&] { return layout.size(CodeLayout::Size::browserWidth); };
    const auto claude = [&] { return layout.size(CodeLayout::Size::claudeWidth); };
    // Reads the settings through a new layout each time, so a size noted during the drag shows
    // that it was already written then, not only on release.
    const auto storedBrowser = [&] { return CodeLayout(m_defaults).size(CodeLayout::Size::browserWidth); };

    // From the width shown (306 of the 600 wished), 100 to the right.
    ASSERT_EQ(view.sidebar()->width(), 306);
    // The four steps add 25, 50, 75 and 100 to the 306 shown. The stored wish may grow beyond what
    // this section has room for: it ends at 406 although the sidebar can't be shown wider than 306
    // here.
    EXPECT_EQ(drag(*view.sidebarDivider(), {100, 0}, storedBrowser), (QList<double>{331, 356, 381, 406}));
    // No start size may stay behind after the release, or the next drag could count from an old
    // width.
    EXPECT_FALSE(view.sidebarDivider()->startSize());
    layout.setSize(300, CodeLayout::Size::browserWidth);
    // A drag far past each end shows the limits of the stored width: about 300 + 400 stops at 600,
    // and 400 back to the left stops at 260.
    drag(*view.sidebarDivider(), {400, 0}, browser);
    EXPECT_EQ(browser(), 600);
    drag(*view.sidebarDivider(), {-400, 0}, browser);
    EXPECT_EQ(browser(), 260);

    // The agent pane's divider starts from the stored width, not the one
    // shown in a narrow section; left widens it, right narrows it to 360.
    layout.setSize(300, CodeLayout::Size::browserWidth);
    // In a section of 1000 with a sidebar of 300, the agent pane gets 1000 - 307 - 7 - 360 = 326
    // of the 900 stored. A drag that started from the shown width would store 366 below; 940
    // proves that it starts from the stored one.
    layout.setSize(900, CodeLayout::Size::claudeWidth);
    QCoreApplication::processEvents();
    ASSERT_LT(view.agentPlace()->width(), 900);
    drag(*view.agentDivider(), {-40, 0}, claude);
    EXPECT_EQ(claude(), 940);
    // 940 - 700 would be 240, so the limit of 360 applies. It is higher than the 320 the pane may
    // be squeezed to on screen: one bounds the wish, the other the width shown.
    drag(*view.agentDivider(), {700, 0}, claude);
    EXPECT_EQ(claude(), 360);
}

TEST_F(CodeViewTest, DraggingTheTerminalDividerUpRaisesTheTerminals)
{
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    CodeView& view = makeView({1200, 900});
    linkRepository();
    QCoreApplication::processEvents();
    const auto height = [&] { return m_workspace.layout().size(CodeLayout::Size::terminalHeight); };
    // Up is negative in widget coordinates and the terminals lie below their divider, so -100
    // makes them taller: 260 + 100 = 360. The way down by 600 then ends at the least height, 110.
    drag(*view.terminalDivider(), {0, -100}, height);
    EXPECT_EQ(height(), 360);
    drag(*view.terminalDivider(), {0, 600}, height);
    EXPECT_EQ(height(), 110);
}

TEST_F(CodeViewTest, RendersThePanes)
{
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    // The README is changed against its commit before the view opens, so the screens have a
    // changed file to show.
    m_git.write(u"repo/README.md"_s, "# Changed\n");
    CodeView& view = makeView({1200, 760});
    linkRepository();
    // A source file in front, in its language's colours.
    m_workspace.open(u"src/main.c"_s, CodeWorkspace::TabKind::kept);
    const auto look = [&](Theme theme, double scale) {
        LookScope::set(&view, Look{theme == Theme::dark ? Palette::darkTavrin() : Palette::lightTavrin(), theme, scale});
    };
    renderScreens(view, u"code"_s, u"panes"_s, look);
    // The agent of the checkout asks behind its hidden pane: its segment says
    // so and lights.
    m_workspace.layout().setPersistedFlag(false, CodeLayout::Flag::showsClaude);
    // Replacing this function tells nobody. The signal sent after it is what makes the bar ask
    // again.
    m_workspace.agents().agentAt = [](const QString&) {
        return AgentAtWork{.terminal = CodingAgent::claude, .working = true, .needsYou = AgentAtWork::Mark::asking};
    };
    Q_EMIT m_workspace.agentsChanged();
    renderScreens(view, u"code"_s, u"panes-agent-asking"_s, look);
}

// The agent segment tells what the agent of the checkout does, lights while
// it runs, and is named after its terminal's agent, else the one chosen.
TEST_F(CodeViewTest, TheAgentSegmentSaysWhatTheAgentDoes)
{
    CodeView& view = makeView();
    linkRepository();
    // One state of the agent and what its segment must show for it. Fields left out of the agent
    // keep their defaults, so a row names only what differs from no agent at all.
    struct Case {
        const char* name;
        AgentAtWork agent;
        QString title;
        QString detail;
        bool lit;
    };
    // A mark such as finished or asking takes the place of "running" in the detail, and with
    // neither a mark nor work the shortcut stands there. The light follows only whether the agent
    // works: "finished and gone" still says finished, but unlit. The chat agent has no terminal,
    // so the title falls back to the chosen agent.
    const Case cases[] = {
        {"no agent", {}, u"CLAUDE CODE"_s, u"Ctrl+J"_s, false},
        {"codex in a terminal at work", {.terminal = CodingAgent::codex, .working = true}, u"CODEX"_s, u"running"_s,
         true},
        {"finished while its program still runs",
         {.terminal = CodingAgent::claude, .working = true, .needsYou = AgentAtWork::Mark::finished},
         u"CLAUDE CODE"_s, u"finished"_s, true},
        {"a chat agent asks", {.working = true, .needsYou = AgentAtWork::Mark::asking}, u"CLAUDE CODE"_s,
         u"asking"_s, true},
        {"finished and gone", {.needsYou = AgentAtWork::Mark::finished}, u"CLAUDE CODE"_s, u"finished"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_workspace.agents().agentAt = [&c](const QString&) { return c.agent; };
        Q_EMIT m_workspace.agentsChanged();
        // Read straight after the signal, without running the event loop: the segment has to be up
        // to date when the signal returns.
        const BarToggle::Content& shown = view.panelBar()->agent()->content();
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.detail, c.detail);
        EXPECT_EQ(shown.lit, c.lit);
    }
}

// At the window's least size every pane open leaves the file the least
// width; its header still shows its title, its summary and its change
// stepper whole, one above the other, also when the terminals were made tall.
TEST_F(CodeViewTest, AtTheLeastSizeWithEveryPaneTheFileHeaderFits)
{
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    // The file is committed first and changed afterwards, so it has a hunk against the commit.
    // Without one there would be no changes for the header's summary and stepper to stand for.
    m_git.write(u"repo/docs/guides/getting-started-with-tiles.md"_s, "# Tiles\n\nFirst.\n");
    m_git.commit(u"repo"_s, u"guide"_s);
    m_git.write(u"repo/docs/guides/getting-started-with-tiles.md"_s, "# Tiles\n\nFirst, then second.\n");
    // At a width of 900 the side panes shrink to 260 and 320, which with two dividers leaves 306
    // for the file.
    CodeView& view = makeView({900, 560});
    linkRepository();
    m_workspace.open(u"docs/guides/getting-started-with-tiles.md"_s, CodeWorkspace::TabKind::kept);
    OpenFile* tab = m_workspace.openTabs().selectedTab();
    ASSERT_NE(tab, nullptr);
    // The hunks are worked out after the tab opens; measuring the header earlier would measure it
    // without them.
    ASSERT_TRUE(waitUntil([&] { return tab->hunkCount() > 0; }));
    CodeFileHeader& header = view.main()->header();
    renderScreens(view, u"code"_s, u"panes-least"_s,
                  [&](Theme theme, double scale) { LookScope::set(&view, galleryLook(theme, scale)); });
    // Kept before the cases change the height, so the first one runs with the height the layout
    // had on its own.
    const double storedTerminal = m_workspace.layout().size(CodeLayout::Size::terminalHeight);
    const struct {
        const char* name;
        QSize window;
        double terminalHeight;
    } cases[] = {
        {"the least window", {900, 560}, storedTerminal},
        {"tall terminals", {900, 600}, 360},
    };
    for (const auto& c : cases) {
        m_workspace.layout().setSize(c.terminalHeight, CodeLayout::Size::terminalHeight);
        for (const double scale : {1.0, 1.6}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            LookScope::set(&view, galleryLook(Theme::dark, scale));
            view.resize(c.window);
            // Laying out one widget can post a layout request for another, for instance when a
            // part gets a new height. Several rounds let these settle before anything is measured.
            for (int round = 0; round < 4; ++round) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
            const QRect inside = header.rect();
            // The parts need not be direct children of the header, so their places are mapped into
            // its coordinates before they are compared.
            const auto place = [&header](const QWidget* part) {
                return QRect(part->mapTo(&header, QPoint(0, 0)), part->size());
            };
            for (const QWidget* part :
                 std::initializer_list<const QWidget*>{&header.path(), &header.summary(), &header.stepper()}) {
                const QRect placed = place(part);
                EXPECT_TRUE(inside.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width()
                                                     << "x" << placed.height() << " in " << inside.width() << "x"
                                                     << inside.height();
                // Lying inside the header isn't enough, since a part squeezed to nothing would
                // pass that too. Each must also have at least the size it says it needs.
                EXPECT_GE(part->height(), part->minimumSizeHint().height());
                EXPECT_GE(part->width(), part->minimumSizeHint().width());
            }
            EXPECT_LT(place(&header.path()).bottom(), place(&header.summary()).top());
        }
    }
    renderScreens(view, u"code"_s, u"panes-least-tall-terminals"_s,
                  [&](Theme theme, double scale) { LookScope::set(&view, galleryLook(theme, scale)); });
}

TEST_F(CodeViewTest, ThePanelBarSaysWhatChangedAndLightsUntilItIsSeen)
{
    CodeView& view = makeView();
    linkRepository();
    BarToggle& files = *view.panelBar()->files();
    // With nothing changed the detail shows the shortcut; a count of changed files takes its place
    // below.
    EXPECT_EQ(files.content().detail, u"Ctrl+Alt+S"_s);
    EXPECT_FALSE(files.content().lit);
    EXPECT_EQ(files.content().help, u"Hide the files  Ctrl+Alt+S"_s);

    m_git.write(u"repo/README.md"_s, "# Changed\n");
    ASSERT_TRUE(waitUntil([&] { return files.content().detail == u"1 changed"_s; }));
    EXPECT_TRUE(files.content().lit);
    EXPECT_TRUE(files.content().help.endsWith(u" \u2014 something changed that you haven't opened"_s));
    // Opening the changed file marks it seen.
    m_workspace.open(u"README.md"_s, CodeWorkspace::TabKind::kept);
    // Only the light has to go out. The file stays changed on disk, and opening it merely marks
    // the change as seen.
    EXPECT_TRUE(waitUntil([&] { return !files.content().lit; }));
    EXPECT_EQ(view.panelBar()->agent()->content().title, u"CLAUDE CODE"_s);
    EXPECT_EQ(view.panelBar()->agent()->content().help, u"Run Claude Code in this checkout  Ctrl+J"_s);
}
