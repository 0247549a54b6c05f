#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class QMouseEvent;

// A card's left press, until it ends as a click or becomes a drag: a move
// past the platform's drag distance from where the press began starts a drag.
class CardPress {
public:
    void pressed(const QMouseEvent& event);
    // True once, on the move that starts the drag; the press ends there.
    bool startsDrag(const QMouseEvent& event);
    // True when a left press ends inside `area`: a click. The press ends.
    bool released(const QMouseEvent& event, const QRect& area);

private:
    std::optional<QPoint> m_at;
};
