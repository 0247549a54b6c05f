#pragma once

#include <QLayout>
#include <QWidget>

// Takes a widget that is being replaced out of sight and out of its layout,
// and deletes it once the event loop is back: the click that led to the
// replacement may still be running inside it.
inline void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->deleteLater();
}
