/*
 * Tracks one left press, which ends either as a drag or at the release.
 */
#include "screenkit/card_press.h"

#include <QApplication>
#include <QMouseEvent>

void CardPress::pressed(const QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton)
        m_at = event.position().toPoint();
}

bool CardPress::startsDrag(const QMouseEvent& event)
{
    // With a drag distance of 10, a move of 6 across and 4 down counts as 10 and starts the drag.
    if (!m_at || (event.position().toPoint() - *m_at).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_at.reset();
    return true;
}

bool CardPress::released(const QMouseEvent& event, const QRect& area)
{
    const bool clicked = m_at && event.button() == Qt::LeftButton && area.contains(event.position().toPoint());
    m_at.reset();
    return clicked;
}
