/*
 * Fixes the thickness across the line and lets the layout stretch its length, so painting can
 * simply fill the whole widget.
 */
#include "ui/hairline.h"

#include <QPainter>

Hairline::Hairline(Qt::Orientation orientation, QWidget* parent) : KitWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(1);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(1);
    }
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.rule);
}

#include "moc_hairline.cpp"
