#include "ui/kit_button.h"

#include <QKeyEvent>
#include <QMouseEvent>

KitButton::KitButton(QWidget* parent) : KitWidget(parent) {}

QWidget* KitButton::focusRing() const
{
    return m_reach.ring();
}

bool KitButton::event(QEvent* event)
{
    m_reach.follow(*event);
    return KitWidget::event(event);
}

void KitButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void KitButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

void KitButton::keyPressEvent(QKeyEvent* event)
{
    if (!m_reach.pressed(*event, [this] { Q_EMIT clicked(); }))
        KitWidget::keyPressEvent(event);
}

#include "moc_kit_button.cpp"
