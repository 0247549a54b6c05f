#include "ui/kit_button.h"

#include <QMouseEvent>

KitButton::KitButton(QWidget* parent) : KitWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void KitButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void KitButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}
