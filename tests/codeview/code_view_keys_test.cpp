#include "code_view_fixture.h"

#include "codeview/close_tab_key.h"
#include "codeview/git_change_list.h"
#include "codeview/code_main.h"
#include "codeview/tab_bar.h"
#include "codeview/tab_button.h"
#include "codeview/terminal_panel.h"
#include "editor/diff_editor_view.h"
#include "editor/editor_commands.h"
#include "editor/search/go_to_line_panel.h"
#include "editor/search/quick_open_panel.h"
#include "editor/unified_text_view.h"
#include "support/scoped_home.h"
#include "terminal/shell_session.h"
#include "terminal/terminal_sessions.h"
#include "terminalview/terminal_view.h"
#include "ui/command_keys.h"

#include <QAction>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QTest>

namespace {

using CommandKeys::Command;

void press(QWidget& window, Command command)
{
    const QKeyCombination keys = CommandKeys::keys(command)[0];
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &window ? focus : &window, keys.key(), keys.keyboardModifiers());
}

} // namespace

// The view in a window whose Ctrl+W closes it, as a bench window's menu item
// does, with the repository linked and two files open.
class CodeViewKeysTest : public CodeViewTest {
protected:
    void SetUp() override
    {
        CodeViewTest::SetUp();
        m_window = new QMainWindow;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        auto* close = new QAction(m_window);
        close->setShortcut(CommandKeys::keys(Command::closeWindow));
        QObject::connect(close, &QAction::triggered, m_window, &QWidget::close);
        m_window->addAction(close);
        m_section = new CodeView(m_workspace, CodeUpkeep::Options{.isOnScreen = [] { return true; }});
        m_window->setCentralWidget(m_section);
        m_window->resize(1200, 800);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
        linkRepository();
    }
    void TearDown() override { delete m_window; }

    OpenFile* open(const QString& path)
    {
        m_workspace.open(path, CodeWorkspace::TabKind::kept);
        return m_workspace.openTabs().tab(path);
    }

    QPointer<QMainWindow> m_window;
    CodeView* m_section = nullptr;
};

TEST_F(CodeViewKeysTest, CtrlWClosesTheSelectedTabAndOtherwiseTheWindow)
{
    ASSERT_TRUE(open(u"README.md"_s));
    ASSERT_TRUE(open(u"src/main.c"_s));
    ASSERT_EQ(m_workspace.openTabs().selectedPath(), u"src/main.c"_s);
    // Shift+Ctrl+W is not the key: neither the tab nor the window closes.
    QTest::keyClick(m_window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_workspace.openTabs().tabs().size(), 2);
    EXPECT_TRUE(m_window);

    press(*m_window, Command::closeTab);
    EXPECT_EQ(m_workspace.openTabs().tabs().size(), 1);
    press(*m_window, Command::closeTab);
    EXPECT_TRUE(m_workspace.openTabs().tabs().isEmpty());
    ASSERT_TRUE(m_window);
    EXPECT_TRUE(m_window->isVisible());
    // No tab left: the key is the window's again.
    press(*m_window, Command::closeTab);
    EXPECT_TRUE(waitUntil([&] { return m_window.isNull(); }));
}

TEST_F(CodeViewKeysTest, CtrlWOnAnUnsavedTabAsksAndCancelKeepsTabAndWindow)
{
    OpenFile* tab = open(u"README.md"_s);
    ASSERT_TRUE(tab);
    tab->editor().edit(u"# Changed\n"_s);
    ASSERT_TRUE(tab->document().isDirty);
    QStringList asked;
    m_workspace.tabSaving().confirmSave = [&](const QString& path) {
        asked.append(path);
        return CodeWorkspace::SaveAnswer::cancel;
    };
    press(*m_window, Command::closeTab);
    EXPECT_EQ(asked, QStringList{u"README.md"_s});
    EXPECT_EQ(m_workspace.openTabs().tabs().size(), 1);
    ASSERT_TRUE(m_window);
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(CodeViewKeysTest, CtrlWInAnotherWindowIsThatWindowsOwn)
{
    ASSERT_TRUE(open(u"README.md"_s));
    QMainWindow other;
    bool closed = false;
    auto* close = new QAction(&other);
    close->setShortcut(CommandKeys::keys(Command::closeWindow));
    QObject::connect(close, &QAction::triggered, &other, [&] { closed = true; });
    other.addAction(close);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(closed);
    EXPECT_EQ(m_workspace.openTabs().tabs().size(), 1);
}

// A focused terminal keeps Ctrl+W, which deletes the word before the cursor
// in the shell, while a tab is selected; Ctrl+Shift+W in it closes the tab,
// and with no tab left it closes nothing: never the window with its shell.
TEST_F(CodeViewKeysTest, ATerminalKeepsCtrlWAndCtrlShiftWClosesTheTab)
{
    // The login shell starts in a home of its own, without the user's profile.
    const ScopedHome home;
    ASSERT_TRUE(open(u"README.md"_s));
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    TerminalPanel& panel = *m_section->terminalPanel();
    ASSERT_TRUE(waitUntil([&] { return panel.view() != nullptr; }));
    TerminalView& view = *panel.view();
    view.setFocus();
    const auto line = [&] {
        const TerminalScreen& screen = view.terminal()->screen();
        return screen.lineText(screen.cursor().y());
    };
    QTest::keyClicks(&view, u"echo abc def"_s);
    ASSERT_TRUE(waitUntil([&] { return line().endsWith(u"echo abc def"_s); })) << line().toStdString();
    // Typed on a display, the key is the window's before it is the view's.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return line().endsWith(u"echo abc"_s); })) << line().toStdString();
    EXPECT_EQ(view.terminal()->screen().cursor().x(), line().size() + 1);
    EXPECT_EQ(m_workspace.openTabs().tabs().size(), 1);
    ASSERT_TRUE(m_window);

    QTest::keyClick(m_window->windowHandle(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(m_workspace.openTabs().tabs().isEmpty());
    ASSERT_TRUE(m_window);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(line().endsWith(u"echo abc"_s)) << line().toStdString();

    QTest::keyClick(m_window->windowHandle(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(m_window) << "the terminal's key closed the window";
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(view.hasFocus());
    EXPECT_TRUE(line().endsWith(u"echo abc"_s)) << line().toStdString();
    for (ShellSession* session : TerminalSessions::shared().sessions(*m_workspace.checkout()))
        TerminalSessions::shared().close(session);
}

TEST_F(CodeViewKeysTest, TheSectionsCommandsAndTheirOverlays)
{
    // Go to line needs a selected file.
    press(*m_window, Command::goToLine);
    EXPECT_FALSE(m_section->overlay());
    ASSERT_TRUE(open(u"src/main.c"_s));
    press(*m_window, Command::goToLine);
    ASSERT_TRUE(qobject_cast<GoToLinePanel*>(m_section->overlay()));
    EXPECT_EQ(m_section->overlay()->geometry(), m_section->rect());
    // Quick open takes its place.
    QPointer<FinderShell> goToLine = m_section->overlay();
    press(*m_window, Command::quickOpen);
    ASSERT_TRUE(qobject_cast<QuickOpenPanel*>(m_section->overlay()));
    EXPECT_TRUE(waitUntil([&] { return goToLine.isNull(); }));
    auto* quickOpen = static_cast<QuickOpenPanel*>(m_section->overlay());
    EXPECT_TRUE(quickOpen->field().hasFocus());
    QTest::keyClicks(&quickOpen->field(), u"readme"_s);
    QTest::keyClick(&quickOpen->field(), Qt::Key_Return);
    EXPECT_EQ(m_workspace.openTabs().selectedPath(), u"README.md"_s);
    EXPECT_FALSE(m_section->overlay());

    // Close two tabs, then bring the last one back.
    press(*m_window, Command::closeTab);
    press(*m_window, Command::closeTab);
    ASSERT_TRUE(m_workspace.openTabs().tabs().isEmpty());
    press(*m_window, Command::reopenClosedTab);
    EXPECT_EQ(m_workspace.openTabs().selectedPath(), u"src/main.c"_s);

    // Search shows the sidebar on its search panel and asks for the field.
    m_workspace.layout().setPersistedFlag(false, CodeLayout::Flag::showsBrowser);
    const int focus = m_workspace.searchFocus();
    press(*m_window, Command::searchFiles);
    EXPECT_TRUE(m_workspace.layout().flag(CodeLayout::Flag::showsBrowser));
    EXPECT_EQ(m_workspace.sidebarMode(), CodeWorkspace::SidebarMode::search);
    EXPECT_EQ(m_workspace.searchFocus(), focus + 1);
}

TEST_F(CodeViewKeysTest, TheFileTakesTheKeysWhenItsTabIsChosenAndWhenAFocusedPaneGoes)
{
    OpenFile* readme = open(u"README.md"_s);
    ASSERT_TRUE(open(u"src/main.c"_s));
    TabButton* button = m_section->main()->tabBar().button(u"README.md"_s);
    ASSERT_NE(button, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(m_workspace.openTabs().selectedPath(), u"README.md"_s);
    ASSERT_NE(readme->editor().view(), nullptr);
    UnifiedTextView& text = static_cast<DiffEditorView*>(readme->editor().view())->textView();
    EXPECT_TRUE(waitUntil([&] { return text.hasFocus(); }));
    QTest::keyClicks(QApplication::focusWidget(), u"x"_s);
    EXPECT_EQ(readme->editor().text(), u"x# Readme\n"_s);

    // The terminal shows with the keys; hiding it by its key hands them back.
    press(*m_window, Command::showTerminal);
    ASSERT_TRUE(m_section->terminalPanel()->isVisible());
    EXPECT_TRUE(waitUntil([&] {
        return m_section->terminalPanel()->isAncestorOf(QApplication::focusWidget());
    }));
    press(*m_window, Command::showTerminal);
    ASSERT_FALSE(m_section->terminalPanel()->isVisible());
    EXPECT_TRUE(text.hasFocus());
}

// The stage key, pressed through the window as a display sends it: from the
// file in front it stages the file and types nothing, pressed again it
// unstages it; the git list's key shows the list with the keyboard on that
// file, where the stage key takes the list's line.
TEST_F(CodeViewKeysTest, TheStageKeyStagesTheFileInFrontWhereverTheKeyboardIs)
{
    m_git.write(u"repo/README.md"_s, "# Readme, changed\n");
    SourceControl& git = m_workspace.git();
    const auto settles = [&](qsizetype staged, qsizetype unstaged) {
        return waitUntil([&] {
            if (!git.busy() && git.state() && (git.state()->staged.size() != staged || git.state()->unstaged.size() != unstaged))
                git.read(git.checkout());
            return !git.busy() && git.state() && git.state()->staged.size() == staged &&
                   git.state()->unstaged.size() == unstaged;
        });
    };
    ASSERT_TRUE(settles(0, 1));
    OpenFile* readme = open(u"README.md"_s);
    ASSERT_TRUE(readme && readme->editor().view());
    UnifiedTextView& text = static_cast<DiffEditorView*>(readme->editor().view())->textView();
    text.setFocus();
    ASSERT_TRUE(waitUntil([&] { return text.hasFocus(); }));
    const auto pressInWindow = [&](Command command) {
        const QKeyCombination keys = CommandKeys::keys(command)[0];
        QTest::keyClick(m_window->windowHandle(), keys.key(), keys.keyboardModifiers());
    };

    pressInWindow(Command::stageFile);
    EXPECT_TRUE(settles(1, 0)) << "the file in front was not staged";
    EXPECT_EQ(readme->editor().text(), u"# Readme, changed\n"_s) << "the key typed into the file";
    EXPECT_TRUE(text.hasFocus());
    pressInWindow(Command::stageFile);
    EXPECT_TRUE(settles(0, 1)) << "the staged file was not unstaged";

    pressInWindow(Command::goToGitList);
    EXPECT_EQ(m_workspace.sidebarMode(), CodeWorkspace::SidebarMode::git);
    auto* list = qobject_cast<GitChangeList*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr) << "the git list has no keyboard";
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(list->keyedLine() && list->keyedLine()->change);
    EXPECT_EQ(list->keyedLine()->change->path, u"README.md"_s);
    pressInWindow(Command::stageFile);
    EXPECT_TRUE(settles(1, 0)) << "the list's file was not staged";
    EXPECT_EQ(QApplication::focusWidget(), list);

    // The keyboard left on a header, the list's key from the file brings it
    // back to the file in front.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Up);
    ASSERT_TRUE(list->keyedLine() && !list->keyedLine()->change);
    text.setFocus();
    ASSERT_TRUE(waitUntil([&] { return text.hasFocus(); }));
    pressInWindow(Command::goToGitList);
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_TRUE(list->keyedLine() && list->keyedLine()->change);
    EXPECT_EQ(list->keyedLine()->change->path, u"README.md"_s);
}

TEST_F(CodeViewKeysTest, SaveAndWrapLinesActOnTheSection)
{
    EditorCommands& commands = EditorCommands::shared();
    EXPECT_TRUE(waitUntil([&] { return commands.current() != nullptr; }));
    EditorCommandTarget* target = commands.current();
    OpenFile* tab = open(u"README.md"_s);
    ASSERT_TRUE(tab);
    EXPECT_FALSE(target->canSave());
    tab->editor().edit(u"# Saved here\n"_s);
    EXPECT_TRUE(target->canSave());
    EXPECT_TRUE(target->save());
    QFile saved(repository() + u"/README.md"_s);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "# Saved here\n");
    const bool wraps = target->wraps();
    target->setWraps(!wraps);
    EXPECT_EQ(m_workspace.layout().flag(CodeLayout::Flag::wraps), !wraps);
}

TEST_F(CodeViewTest, DroppedFoldersAreLinkedAndADropOfFilesOnlyIsRefused)
{
    CodeView& view = makeView();
    m_git.init(u"other"_s);
    m_git.commit(u"other"_s);
    const auto drop = [&](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        event.setAccepted(false);
        // Straight to the view: the application passes on no drop while no
        // drag is under way.
        static_cast<QObject&>(view).event(&event);
        return event.isAccepted();
    };
    EXPECT_FALSE(drop({repository() + u"/README.md"_s, repository() + u"/src/main.c"_s}));
    EXPECT_TRUE(m_workspace.repoLinks().links().isEmpty());
    EXPECT_TRUE(drop({repository() + u"/README.md"_s, repository()}));
    EXPECT_EQ(m_workspace.repoLinks().links().size(), 1);
    // A folder already linked selects its link rather than adding one.
    EXPECT_TRUE(drop({m_git.path(u"other"_s), repository()}));
    EXPECT_EQ(m_workspace.repoLinks().links().size(), 2);
    EXPECT_EQ(m_workspace.repositories().currentRepo()->path, repository());
}
