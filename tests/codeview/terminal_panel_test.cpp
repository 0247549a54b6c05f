/*
 * Runs the terminal panel with real login shells in a linked repository's checkout. Tests type
 * into a TerminalView, wait for text to appear on its screen, and compare the panel's tabs with
 * the shell sessions behind them. The sessions live in TerminalSessions::shared(), apart from the
 * panel, so a hidden panel can come back with its shells and TearDown has to close what a test
 * leaves running. Whether the panel is shown is a flag in the workspace's layout, which the
 * buttons and the end of the last shell change.
 */
#include "code_view_fixture.h"
#include "codeview/bar_toggle.h"
#include "codeview/panel_bar.h"
#include "codeview/tab_close_button.h"
#include "codeview/terminal_panel.h"
#include "codeview/terminal_tab.h"
#include "support/case_name.h"
#include "support/render_screens.h"
#include "support/scoped_home.h"
#include "terminal/login_shell.h"
#include "terminal/shell_session.h"
#include "terminal/terminal_sessions.h"
#include "terminalview/terminal_view.h"
#include "ui/quiet_button.h"

#include <QFileInfo>

namespace {

// The code view with its terminals shown on the linked repository's checkout.
// The login shells start in a home of their own, so no profile of this
// computer's user slows them or prints into their screens.
class TerminalPanelTest : public CodeViewTest {
protected:
    ScopedHome m_home;

    // Sets the flag before the view is made and links the repository after it, then waits for the
    // first tab and its view. It returns a reference, so it can only EXPECT: an ASSERT needs a
    // function that returns void.
    TerminalPanel& showTerminals()
    {
        m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
        CodeView& view = makeView({1000, 760});
        linkRepository();
        TerminalPanel& panel = *view.terminalPanel();
        EXPECT_TRUE(waitUntil([&] { return panel.tabs().size() == 1 && panel.view(); }));
        return panel;
    }

    // The shared sessions outlive the fixture, so shells left open would run on into the next
    // test. Without a checkout there is nothing to close.
    void TearDown() override
    {
        if (const auto checkout = m_workspace.checkout())
            for (ShellSession* session : TerminalSessions::shared().sessions(*checkout))
                TerminalSessions::shared().close(session);
    }

    // The screen's rows joined by line breaks. A search for "\n" and a text therefore finds it
    // only at the start of a row, which tells a command's output from the same words typed after
    // the prompt.
    static QString screenText(const TerminalView& view)
    {
        QStringList lines;
        const TerminalScreen& screen = view.terminal()->screen();
        for (int line = 0; line < screen.rows(); ++line)
            lines.append(screen.lineText(line));
        return lines.join(u'\n');
    }

    // Types a command line into the view, a key event for each character
    // as a keyboard layout gives them, then Return.
    static void run(TerminalView& view, const QString& command)
    {
        for (const QChar character : command) {
            // The key code is 0 and the character is in the event's text, so letters such as ü and
            // ß need no key of their own.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(&view, &press);
        }
        QTest::keyClick(&view, Qt::Key_Return);
    }

    bool showsTerminals() { return m_workspace.layout().flag(CodeLayout::Flag::showsTerminal); }
    QString shellName() const { return QFileInfo(LoginShell::path()).fileName(); }
};

TEST_F(TerminalPanelTest, AShownPanelOpensAShellInTheCheckoutThatEchoesWhatIsTyped)
{
    TerminalPanel& panel = showTerminals();
    EXPECT_EQ(panel.tabs().front()->session().title(), shellName() + u" 1"_s);
    EXPECT_TRUE(panel.tabs().front()->isActive());
    TerminalView& view = *panel.view();
    run(view, u"echo grüße $PWD $TERM"_s);
    // Holds the values of $PWD and $TERM, which the typed line does not, so only the shell's
    // answer can match.
    const QString answer = u"grüße "_s + *m_workspace.checkout() + u" xterm-256color"_s;
    ASSERT_TRUE(waitUntil([&] { return screenText(view).contains(u"\n"_s + answer); }))
        << screenText(view).toStdString();
    // The shell's own end hides the panel, as the last tab's close does.
    run(view, u"exit"_s);
    EXPECT_TRUE(waitUntil([&] { return !showsTerminals(); }));
    EXPECT_TRUE(TerminalSessions::shared().sessions(*m_workspace.checkout()).isEmpty());
}

TEST_F(TerminalPanelTest, TabsComeToTheFrontAndClosingMovesTheFrontToTheNeighbour)
{
    TerminalPanel& panel = showTerminals();
    QTest::mouseClick(panel.newButton(), Qt::LeftButton);
    QTest::mouseClick(panel.newButton(), Qt::LeftButton);
    ASSERT_EQ(panel.tabs().size(), 3);
    EXPECT_EQ(m_view->panelBar()->terminal()->content().detail, u"3 open"_s);
    EXPECT_TRUE(m_view->panelBar()->terminal()->content().lit);
    EXPECT_TRUE(panel.tabs().at(2)->isActive());
    EXPECT_EQ(panel.tabs().at(2)->session().title(), shellName() + u" 3"_s);
    EXPECT_EQ(panel.newButton()->toolTip(), u"A new terminal, in "_s + m_workspace.checkoutLabel(*m_workspace.checkout()));

    QTest::mouseClick(panel.tabs().at(0), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(panel.tabs().at(0)->isActive());
    // Taken before the close, because the tabs move up: the session at index 1 is then at index 0,
    // and it should be the one in front.
    ShellSession* second = &panel.tabs().at(1)->session();
    QTest::mouseClick(panel.tabs().at(0)->closeButton(), Qt::LeftButton);
    ASSERT_EQ(panel.tabs().size(), 2);
    EXPECT_EQ(&panel.tabs().at(0)->session(), second);
    EXPECT_TRUE(panel.tabs().at(0)->isActive());
    EXPECT_EQ(panel.view()->terminal(), &second->terminal());

    // Closing the last tabs hides the panel; showing it again numbers on.
    QTest::mouseClick(panel.tabs().at(1)->closeButton(), Qt::LeftButton);
    QTest::mouseClick(panel.tabs().at(0)->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(showsTerminals());
    EXPECT_FALSE(m_view->panelBar()->terminal()->content().lit);
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    ASSERT_TRUE(waitUntil([&] { return panel.tabs().size() == 1; }));
    // Numbers 1 to 3 were given to shells that are closed by now, and the count does not start
    // again.
    EXPECT_EQ(panel.tabs().front()->session().title(), shellName() + u" 4"_s);
}

struct FolderRow {
    std::string name;
    QString folder;
};

// Takes WithParamInterface and not TestWithParam, which would bring in a second testing::Test
// beside the fixture's own.
class TerminalPanelFolder : public TerminalPanelTest, public testing::WithParamInterface<FolderRow> {};

// A terminal asked for in a folder starts there, whatever the folder's name
// holds (an apostrophe, a leading dash that cd would take for an option), and
// the text given waits on its line unsent.
TEST_P(TerminalPanelFolder, ATerminalAskedForInAFolderStartsThereWithTheTextUnsent)
{
    const QString name = GetParam().folder;
    // Writing a file into the folder is what creates it.
    m_git.write(u"repo/"_s + name + u"/note.txt"_s, "note\n");
    TerminalPanel& panel = showTerminals();
    m_workspace.openTerminal(name, u"pwd"_s);
    // Reads the row the cursor is on. If it ends with "pwd", the text waits at the prompt; had it
    // been sent, the cursor would have moved on.
    const auto cursorLine = [&] {
        const TerminalScreen& screen = panel.view()->terminal()->screen();
        return screen.lineText(screen.cursor().y());
    };
    ASSERT_TRUE(waitUntil([&] { return panel.tabs().size() == 2 && cursorLine().endsWith(u"pwd"_s); }))
        << screenText(*panel.view()).toStdString();
    EXPECT_TRUE(panel.tabs().at(1)->isActive());
    QTest::keyClick(panel.view(), Qt::Key_Return);
    const QString folder = *m_workspace.checkout() + u'/' + name;
    // The line breaks on both sides ask for the folder's path as a whole row, so a shell started
    // in the checkout itself would not match.
    EXPECT_TRUE(waitUntil([&] { return screenText(*panel.view()).contains(u"\n"_s + folder + u"\n"_s); }))
        << screenText(*panel.view()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folders, TerminalPanelFolder,
                         testing::Values(FolderRow{"Apostrophe", u"it's here"_s}, FolderRow{"LeadingDash", u"-dash"_s}),
                         CaseName{});

TEST_F(TerminalPanelTest, HidingKeepsTheShellsAndTheirScreens)
{
    TerminalPanel& panel = showTerminals();
    run(*panel.view(), u"echo still-here"_s);
    ASSERT_TRUE(waitUntil([&] { return screenText(*panel.view()).contains(u"\nstill-here"_s); }));
    QTest::mouseClick(panel.hideButton(), Qt::LeftButton);
    EXPECT_FALSE(showsTerminals());
    EXPECT_FALSE(panel.isVisible());
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    // The view is null until the panel has one again. One tab and the old text on its screen then
    // show that the first shell was kept and no new one was started.
    ASSERT_TRUE(waitUntil([&] { return panel.view() != nullptr; }));
    EXPECT_EQ(panel.tabs().size(), 1);
    EXPECT_TRUE(screenText(*panel.view()).contains(u"\nstill-here"_s));
}

TEST_F(TerminalPanelTest, RendersThePanelWithTabs)
{
    TerminalPanel& panel = showTerminals();
    QTest::mouseClick(panel.newButton(), Qt::LeftButton);
    ASSERT_EQ(panel.tabs().size(), 2);
    // Prints a sample of styles. The octal pair \314\201 is the UTF-8 form of a combining acute
    // accent, which belongs on the e before it. The loops put 3 and 9 before the digits 0 to 7,
    // giving the colour codes 30 to 37 and 90 to 97.
    run(*panel.view(), uR"(clear; printf '\e[1;32mbold green\e[0m \e[38;5;208morange\e[0m \e[38;2;120;160;255mtrue colour\e[0m \e[4munderlined\e[0m 中文 e\314\201\n'; for n in 3 9; do for c in 0 1 2 3 4 5 6 7; do printf "\e[$n${c}m$n$c "; done; printf '\e[0m\n'; done; ls -a)"_s);
    // The listing is the last command and the typed line does not name README.md, so once it
    // shows, the samples before it have been printed too.
    ASSERT_TRUE(waitUntil([&] { return screenText(*panel.view()).contains(u"README.md"_s); }));
    renderScreens(panel, u"agents"_s, u"terminal-panel"_s, [&](Theme theme, double scale) {
        LookScope::set(m_view.get(), galleryLook(theme, scale));
    });
}

} // namespace
