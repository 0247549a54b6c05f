#include "editor/editor_command_anchor.h"
#include "editor/editor_commands.h"
#include "support/wait_until.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CommandTarget : public EditorCommandTarget {
public:
    bool canSave() const override { return true; }
    bool wraps() const override { return false; }
    void setWraps(bool) override {}
    bool save() override { return true; }
};

// Top-level windows, shown and made active the way a click would.
class EditorCommandsTest : public testing::Test {
protected:
    QWidget* window(Qt::WindowType type = Qt::Window, CommandTarget* target = nullptr)
    {
        auto& made = m_windows.emplace_back(std::make_unique<QWidget>(nullptr, type));
        made->resize(200, 100);
        if (target)
            new EditorCommandAnchor(target, made.get());
        made->show();
        return made.get();
    }
    static bool activate(QWidget* window)
    {
        window->activateWindow();
        return waitUntil([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
    }
    EditorCommands& commands = EditorCommands::shared();
    CommandTarget first;
    CommandTarget second;
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

TEST_F(EditorCommandsTest, TheActiveWindowsTargetIsCurrentAndPanelsLeaveItAlone)
{
    QWidget* one = window(Qt::Window, &first);
    QWidget* two = window(Qt::Window, &second);
    ASSERT_TRUE(activate(one));
    EXPECT_EQ(commands.current(), &first);
    ASSERT_TRUE(activate(two));
    EXPECT_EQ(commands.current(), &second);

    // A tool panel or a window kept above the others serves the window below.
    ASSERT_TRUE(activate(window(Qt::Tool)));
    EXPECT_EQ(commands.current(), &second);
    QWidget* above = window(Qt::Window);
    above->setWindowFlag(Qt::WindowStaysOnTopHint);
    above->show();
    ASSERT_TRUE(activate(above));
    EXPECT_EQ(commands.current(), &second);

    // An ordinary window without an editor has nothing to save.
    ASSERT_TRUE(activate(window(Qt::Window)));
    EXPECT_EQ(commands.current(), nullptr);
}

TEST_F(EditorCommandsTest, ClosingTheWindowOfTheCurrentTargetClearsItAtOnce)
{
    QWidget* one = window(Qt::Window, &first);
    ASSERT_TRUE(activate(one));
    ASSERT_EQ(commands.current(), &first);
    int told = 0;
    const auto connection = QObject::connect(&commands, &EditorCommands::changed, [&told] { ++told; });
    one->close();
    EXPECT_EQ(commands.current(), nullptr);
    EXPECT_EQ(told, 1);

    // A target that ends while current leaves the commands without one too.
    auto ending = std::make_unique<CommandTarget>();
    QWidget* two = window(Qt::Window, ending.get());
    ASSERT_TRUE(activate(two));
    ASSERT_EQ(commands.current(), ending.get());
    ending.reset();
    EXPECT_EQ(commands.current(), nullptr);
    EXPECT_EQ(commands.target(two->windowHandle()), nullptr);
    EXPECT_EQ(told, 3);
    QObject::disconnect(connection);
}

TEST_F(EditorCommandsTest, AnAnchorMovedToAnotherWindowTakesItsRegistrationAlong)
{
    QWidget* one = window(Qt::Window, &first);
    QWidget* two = window(Qt::Window);
    auto* anchor = one->findChild<EditorCommandAnchor*>();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(commands.target(one->windowHandle()), &first);
    anchor->setParent(two);
    anchor->show();
    EXPECT_EQ(commands.target(one->windowHandle()), nullptr);
    EXPECT_EQ(commands.target(two->windowHandle()), &first);

    // Two anchors in one window: the last one counts, and either leaving
    // leaves the window without a target.
    auto* later = new EditorCommandAnchor(&second, two);
    later->show();
    EXPECT_EQ(commands.target(two->windowHandle()), &second);
    delete anchor;
    EXPECT_EQ(commands.target(two->windowHandle()), nullptr);
}

} // namespace
