/*
 * Gives a control Tab focus, a focus ring, and clicks and a context menu from the keyboard. The
 * control passes its events to follow() and its key presses to pressed(), which returns true once
 * a key is dealt with. The control is held by reference, so it must be alive for these calls.
 */
#include "ui/keyboard_reach.h"

#include "ui/focus_ring.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

KeyboardReach::KeyboardReach(QWidget& control) : m_control(control)
{
    m_control.setFocusPolicy(Qt::TabFocus);
}

bool KeyboardReach::asksForMenu(const QKeyEvent& event)
{
    // The keypad flag is dropped, so it does not stop a match.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (event.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

KeyboardReach::~KeyboardReach()
{
    // The ring is a child of the control's parent, so it would outlive the control; the pointer is
    // null if the ring is already gone.
    delete m_ring.data();
}

void KeyboardReach::follow(const QEvent& event)
{
    const QEvent::Type type = event.type();
    if (type == QEvent::FocusIn)
        scrollIntoView();
    // Only the two focus types may be cast to a focus event; other events can only move or resize
    // the ring.
    if (type == QEvent::FocusIn || type == QEvent::FocusOut)
        FocusRing::follow(m_ring, &m_control, static_cast<const QFocusEvent&>(event), m_control.rect());
    else
        FocusRing::followControl(m_ring, event, m_control.rect());
}

bool KeyboardReach::pressed(QKeyEvent& event, const std::function<void()>& click)
{
    if (asksForMenu(event)) {
        event.accept();
        // Repeats of a held key are taken but open no further menu.
        if (!event.isAutoRepeat()) {
            // Where a secondary click at the control's middle would open it.
            const QPoint at = m_control.rect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, m_control.mapToGlobal(at), event.modifiers());
            // Delivery finishes before this returns, so the event can live on the stack.
            QApplication::sendEvent(&m_control, &menu);
        }
        return true;
    }
    if (!FocusRing::isClickKey(event))
        return false;
    event.accept();
    if (FocusRing::clicks(event))
        click();
    return true;
}

void KeyboardReach::scrollIntoView()
{
    // A control the keyboard reaches below a list's fold comes into sight, as
    // the list's own Tab does for controls it already holds the keyboard in.
    for (QWidget* above = m_control.parentWidget(); above; above = above->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(above)) {
            // Only the nearest scroll area moves, and with margins of 0 no extra space is kept
            // around the control.
            area->ensureWidgetVisible(&m_control, 0, 0);
            return;
        }
}

QWidget* KeyboardReach::ring() const
{
    return m_ring && m_ring->isVisible() ? m_ring.data() : nullptr;
}
