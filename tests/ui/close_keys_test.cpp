#include "ui/close_keys.h"
#include "ui/modal_shell.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A secondary window closes on Ctrl+W and on Escape, wherever its keyboard
// is; a modal up inside it takes Escape for itself and leaves the window open.
TEST(CloseKeys, CtrlWAndEscapeCloseTheWindowButAModalInsideTakesEscapeFirst)
{
    const struct {
        const char* name;
        QKeyCombination keys;
        bool withModal;
        bool windowCloses;
    } cases[] = {
        {"Ctrl+W", Qt::CTRL | Qt::Key_W, false, true},
        {"Escape", QKeyCombination(Qt::Key_Escape), false, true},
        {"Escape over a modal", QKeyCombination(Qt::Key_Escape), true, false},
        {"Ctrl+W over a modal", Qt::CTRL | Qt::Key_W, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* field = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(field);
        CloseKeys::install(window);
        int dismissed = 0;
        if (c.withModal)
            new ModalShell(QStringLiteral("Entry"), 300, [&dismissed] { ++dismissed; }, &window);
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (!c.withModal)
            field->setFocus();
        QTest::keyClick(QApplication::focusWidget(), c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(!window.isVisible(), c.windowCloses);
        EXPECT_EQ(dismissed, c.withModal && !c.windowCloses ? 1 : 0);
    }
}

} // namespace
