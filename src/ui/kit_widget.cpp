#include "ui/kit_widget.h"

#include "ui/look_scope.h"

KitWidget::KitWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

Look KitWidget::look() const
{
    return LookScope::of(this);
}

bool KitWidget::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == LookScope::changeEventType() || type == QEvent::Polish) {
        updateGeometry();
        update();
    } else if (type == QEvent::ParentChange) {
        // A new place in the tree may carry another look, for this widget and
        // everything inside it.
        LookScope::refresh(this);
    } else if (type == QEvent::Enter || type == QEvent::Leave) {
        m_hovering = type == QEvent::Enter;
        update();
    }
    return QWidget::event(event);
}

#include "moc_kit_widget.cpp"
