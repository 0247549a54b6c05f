#include "ui/colour_dot.h"

#include <QPainter>

ColourDot::ColourDot(int diameter, Colour colour, QWidget* parent) : KitWidget(parent), m_colour(std::move(colour))
{
    setFixedSize(diameter, diameter);
}

void ColourDot::setColour(Colour colour)
{
    m_colour = std::move(colour);
    update();
}

void ColourDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    painter.drawEllipse(QRectF(rect()));
}

#include "moc_colour_dot.cpp"
