#include "app/tavrin_app.h"
#include "bench/file_window_group.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/menu_item.h"
#include "support/wait_until.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool makeActive(QWidget& window)
{
    window.activateWindow();
    return waitUntil([&window] { return QGuiApplication::focusWindow() == window.windowHandle(); });
}

// A file's own window with the menus the app gives it, beside a window
// without an editor.
class FileWindowMenus : public testing::Test {
protected:
    void SetUp() override
    {
        m_app.setFileWindows(FileWindowGroup::install(m_app, m_windows));
        QFile file(m_dir.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one\r\n");
    }
    void TearDown() override { SaveBeforeQuit::fileWindows = nullptr; }

    TavrinApp m_app;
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
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::codeWraps), true);

    // Another window without an editor turns both off.
    window->file().editor().edit(QStringLiteral("three\n"));
    QMainWindow other;
    other.show();
    ASSERT_TRUE(makeActive(other));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(wrap->isEnabled());
    ASSERT_TRUE(makeActive(*window));
    EXPECT_TRUE(save->isEnabled());
}

} // namespace
