#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>

// Presses Tab in `window` as a person does, from wherever the keyboard is,
// until `wanted` holds for the control that has it; gives that control, or
// none when a whole round of the window's stops never reached one.
inline QWidget* tabUntil(QWidget& window, const std::function<bool(QWidget*)>& wanted, int limit = 200)
{
    for (int step = 0; step < limit; ++step) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (QWidget* focus = QApplication::focusWidget(); focus && wanted(focus))
            return focus;
    }
    return nullptr;
}
