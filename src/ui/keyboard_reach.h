#pragma once

#include <QPointer>

#include <functional>

class FocusRing;
class QEvent;
class QKeyEvent;
class QWidget;

// What a kit control that acts on a click owes the keyboard: Tab reaches it
// (a click does not take the keyboard from a field), the kit's focus ring
// shows over it while the keyboard gave it the focus, Space or Return act as
// its click, and the Menu key or Shift+F10 asks for its context menu as a
// secondary click does. The control holds one and hands it its events.
class KeyboardReach {
public:
    explicit KeyboardReach(QWidget& control);
    ~KeyboardReach();
    KeyboardReach(const KeyboardReach&) = delete;
    KeyboardReach& operator=(const KeyboardReach&) = delete;

    // Follows the control's focus, moves and resizes; its event() hands each
    // event here.
    void follow(const QEvent& event);
    // Takes a key press that clicks, running `click` once however long the
    // key is held, or that asks for the context menu; false for any other
    // key, which the control passes on.
    bool pressed(QKeyEvent& event, const std::function<void()>& click);
    // The ring over the control while it has the keyboard, none otherwise.
    QWidget* ring() const;
    // The Menu key or Shift+F10: a key press asking for a context menu.
    static bool asksForMenu(const QKeyEvent& event);

private:
    void scrollIntoView();

    QWidget& m_control;
    QPointer<FocusRing> m_ring;
};
