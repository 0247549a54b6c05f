#include "ui/kit_button.h"

#include "ui/focus_ring.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

KitButton::KitButton(QWidget* parent) : KitWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

QWidget* KitButton::focusRing() const
{
    return ring_ && ring_->isVisible() ? ring_.data() : nullptr;
}

KitButton::~KitButton()
{
    delete ring_.data();
}

bool KitButton::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut)
        FocusRing::follow(ring_, this, *static_cast<QFocusEvent*>(event), rect());
    else
        FocusRing::followControl(ring_, *event, rect());
    return KitWidget::event(event);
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

void KitButton::keyPressEvent(QKeyEvent* event)
{
    if (!FocusRing::isClickKey(*event)) {
        KitWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (FocusRing::clicks(*event))
        Q_EMIT clicked();
}
