#pragma once

#include "ui/kit_widget.h"

#include <QPointer>

class QFocusEvent;
class QKeyEvent;

// The kit's mark of the control that has the keyboard: a ring in the accent
// colour with a line of the ground inside it, which keeps it apart from a
// control filled with the accent itself. It stands a little outside the
// control (or one segment of it), so it never covers the control's text, as a
// sibling laid over it within the control's parent, whose edge it never
// passes; it takes no pointer events.
//
// The ring shows for focus the keyboard gave (Tab, Shift+Tab, the arrows of a
// segmented row), not for a window opening with the control first in line,
// and shows again when the window comes back to the front.
class FocusRing : public KitWidget {
    Q_OBJECT
public:
    // Follows a focus event of `control` with `ring` over `area` (in the
    // control's coordinates): makes the ring when the keyboard gave the focus
    // and none is made yet.
    static void follow(QPointer<FocusRing>& ring, QWidget* control, const QFocusEvent& event, const QRect& area);
    // Shows `ring` over `area` of `control`, made when there is none yet, as
    // the keyboard has just been used on the control.
    static void show(QPointer<FocusRing>& ring, QWidget* control, const QRect& area);
    // Follows a move, resize or new place of the control, which the ring
    // stands beside; its control calls it for every event.
    static void followControl(QPointer<FocusRing>& ring, const QEvent& event, const QRect& area);

    // Whether a key press is the one that clicks the control with the
    // keyboard: Space or Return (of either kind) alone. A key held down
    // clicks once, not once per repeat.
    static bool clicks(const QKeyEvent& event);
    // Whether it is one of those keys, repeated or not, so the control takes
    // it rather than pass it on.
    static bool isClickKey(const QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusRing(QWidget* control);
    void showOver(const QRect& area);
    void place(const QRect& area);

    QPointer<QWidget> m_control;
    // The keyboard gave the control its focus, which a window going to the
    // back and coming forward again keeps.
    bool m_keyboard = false;
};
