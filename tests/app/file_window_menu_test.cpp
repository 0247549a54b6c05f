/*
 * Drives the menus of a file's own window through their real QActions. The fixture opens a
 * temporary file with LooseFileWindows, whose scene hook puts the menus on the window, and the
 * first test moves focus between that window and a plain one to see Save and Wrap Lines follow.
 * The second fills the recent documents list inside a scoped home and emits the submenu's
 * aboutToShow by hand before reading its entries. Items are found by visible title, so renaming
 * one in the app breaks these tests.
 */
#include "app/menu_commands.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/file_name_bytes.h"
#include "platform/recent_documents.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QAction* menuItem(QMainWindow& window, const QString& title)
{
    // findChildren is recursive, so items inside submenus are found too; the first match wins, and
    // callers must check for nullptr.
    for (QAction* action : window.menuBar()->findChildren<QAction*>())
        if (action->text() == title)
            return action;
    return nullptr;
}

bool makeActive(QWidget& window)
{
    // Activation is only a request to the window system, so the result is whether focus really
    // arrived before the wait gave up.
    window.activateWindow();
    return waitUntil([&window] { return QGuiApplication::focusWindow() == window.windowHandle(); });
}

// A file's own window with the app's menus, beside a window without an editor.
class FileWindowMenus : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to be set before the test opens a file, because the window gets its menus from this
        // hook.
        m_windows.scene = [](QMainWindow& window) { MenuCommands::installFileWindow(window, {.quit = [] {}}); };
        QFile file(m_dir.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The CRLF ending matters: the test later types a bare "\n" and expects "\r\n" on disk.
        // The file is closed, and so flushed, when SetUp returns.
        file.write("one\r\n");
    }

    // Declaration order counts: the settings path comes from the directory, and the windows are
    // built on the settings.
    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(QStringLiteral("settings.ini"))};
    LooseFileWindows m_windows{m_defaults, LooseFileWindows::Remembering::no};
};

TEST_F(FileWindowMenus, SaveAndWrapLinesFollowTheActiveWindowsFile)
{
    LooseFileWindow* window = m_windows.open(m_dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(makeActive(*window));
    QAction* save = menuItem(*window, QStringLiteral("Save"));
    QAction* wrap = menuItem(*window, QStringLiteral("Wrap Lines"));
    ASSERT_TRUE(save && wrap);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(wrap->isEnabled());
    EXPECT_FALSE(wrap->isChecked());

    window->file().editor().edit(QStringLiteral("two\n"));
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    QFile saved(m_dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "two\r\n");
    EXPECT_FALSE(save->isEnabled());

    wrap->trigger();
    EXPECT_TRUE(window->file().wraps());
    // The choice goes to the defaults as well as to this window's file.
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::codeWraps), true);

    // Another window without an editor turns both off.
    window->file().editor().edit(QStringLiteral("three\n"));
    // The edit just above leaves the file unsaved, so Save can go off here only because of the
    // change of window.
    QMainWindow other;
    other.show();
    ASSERT_TRUE(makeActive(other));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(wrap->isEnabled());
    ASSERT_TRUE(makeActive(*window));
    EXPECT_TRUE(save->isEnabled());
}

} // namespace

namespace {

// The recent files the desktop's list holds for Tavrin, as Open Recent shows
// them, each opened again as from outside.
TEST(OpenRecentMenu, ListsTheRecentFilesNewestFirstAndClears)
{
    ScopedHome home;
    QMainWindow window;
    QStringList chosen;
    MenuCommands::installFileWindow(window, {.quit = [] {},
                                             .chooseAndOpen = [](QWidget*) {},
                                             .open = [&chosen](const QStringList& paths) { chosen += paths; }});
    ASSERT_TRUE(RecentDocuments::add(home.path(QStringLiteral("older.md")), RecentDocuments::standardPath(),
                                     QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)));
    // The byte 0xFF is not valid UTF-8, so this name has to go through FileNameBytes; the menu
    // shows it as "\xff".
    ASSERT_TRUE(RecentDocuments::add(FileNameBytes::text(QFile::encodeName(home.path(QStringLiteral("newer"))) + "\xFF"),
                                     RecentDocuments::standardPath(), QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC)));
    QAction* open = menuItem(window, QStringLiteral("Open\u2026"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* recentItem = menuItem(window, QStringLiteral("Open Recent"));
    ASSERT_TRUE(recentItem && recentItem->menu());
    QMenu* recent = recentItem->menu();

    Q_EMIT recent->aboutToShow();
    QStringList titles;
    for (const QAction* each : recent->actions())
        titles.append(each->text());
    // The empty title is the separator between the files and Clear Menu.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("newer\\xff"), QStringLiteral("older.md"), QString(),
                                   QStringLiteral("Clear Menu")}));
    recent->actions().at(1)->trigger();
    EXPECT_EQ(chosen, QStringList{home.path(QStringLiteral("older.md"))});

    recent->actions().constLast()->trigger();
    Q_EMIT recent->aboutToShow();
    EXPECT_EQ(recent->actions().size(), 2);
    EXPECT_FALSE(recent->actions().constLast()->isEnabled());
    EXPECT_EQ(RecentDocuments::read(), QStringList());
}

} // namespace
