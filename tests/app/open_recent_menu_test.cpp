/*
 * Follows Open Recent from the stored list to the menu and back: two files are added with fixed
 * dates, the menu is filled and read, one entry is opened, and the list is cleared. The open hook
 * only collects paths, so no window is opened.
 */
#include "app/menu_commands.h"
#include "platform/file_name_bytes.h"
#include "platform/recent_documents.h"
#include "support/menu_item.h"
#include "support/scoped_home.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The recent files the desktop's list holds for Tavrin, as Open Recent shows
// them, each opened again as from outside.
TEST(OpenRecentMenu, ListsTheRecentFilesNewestFirstAndClears)
{
    // Keeps the test's recent list apart from the user's own, which Clear Menu would otherwise
    // empty.
    ScopedHome home;
    QMainWindow window;
    QStringList chosen;
    MenuCommands::installFileWindow(window, {.quit = [] {},
                                             .chooseAndOpen = [](QWidget*) {},
                                             .open = [&chosen](const QStringList& paths) { chosen += paths; }});
    ASSERT_TRUE(RecentDocuments::add(home.path(QStringLiteral("older.md")), RecentDocuments::standardPath(),
                                     QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)));
    // Dated a day after the other file, so it must come first.
    ASSERT_TRUE(RecentDocuments::add(FileNameBytes::text(QFile::encodeName(home.path(QStringLiteral("newer"))) + "\xFF"),
                                     RecentDocuments::standardPath(), QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC)));
    QAction* open = menuItem(window, QStringLiteral("Open\u2026"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* recentItem = menuItem(window, QStringLiteral("Open Recent"));
    ASSERT_TRUE(recentItem && recentItem->menu());
    QMenu* recent = recentItem->menu();

    // The menu is never shown here, so the signal that precedes showing is sent by hand.
    Q_EMIT recent->aboutToShow();
    QStringList titles;
    for (const QAction* each : recent->actions())
        titles.append(each->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("newer\\xff"), QStringLiteral("older.md"), QString(),
                                   QStringLiteral("Clear Menu")}));
    // Index 1 is older.md, after the newer file at 0.
    recent->actions().at(1)->trigger();
    EXPECT_EQ(chosen, QStringList{home.path(QStringLiteral("older.md"))});

    recent->actions().constLast()->trigger();
    // Sent again so that the entries reflect the cleared list; the last one is then disabled.
    Q_EMIT recent->aboutToShow();
    EXPECT_EQ(recent->actions().size(), 2);
    EXPECT_FALSE(recent->actions().constLast()->isEnabled());
    EXPECT_EQ(RecentDocuments::read(), QStringList());
}

} // namespace
