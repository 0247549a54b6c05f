#pragma once

#include "ui/keyboard_reach.h"
#include "ui/kit_widget.h"

// A kit widget that acts as a plain button: no bezel, no shortcut; a press and
// release inside it is one click. Tab reaches it without a click taking the
// keyboard from a field, Space and Return click it, and while the keyboard is
// on it the kit's focus ring shows over it.
class KitButton : public KitWidget {
    Q_OBJECT
public:
    explicit KitButton(QWidget* parent = nullptr);

    // The ring over this button while it has the keyboard, none otherwise.
    QWidget* focusRing() const;

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_pressed = false;
    KeyboardReach m_reach{*this};
};
