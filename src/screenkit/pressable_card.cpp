/*
 * Tells a click from a drag by the position a left press is remembered at: the press sets it, a
 * long enough move clears it and starts the drag, and the release reads and clears it.
 */
#include "screenkit/pressable_card.h"

#include <QApplication>
#include <QMouseEvent>

void PressableCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressesAt(event->position()))
        m_pressedAt = event->position().toPoint();
    KitWidget::mousePressEvent(event);
}

void PressableCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedAt &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedAt.reset();
        dragBegins();
        return;
    }
    KitWidget::mouseMoveEvent(event);
}

void PressableCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressedAt && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared whichever button was released, and before clicked() runs.
    m_pressedAt.reset();
    if (click && clicked())
        return;
    KitWidget::mouseReleaseEvent(event);
}

#include "moc_pressable_card.cpp"
