#include "ui/hairline.h"

#include <QPainter>

Hairline::Hairline(bool horizontal, QWidget* parent) : KitWidget(parent), horizontal_(horizontal)
{
    if (horizontal_) {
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
