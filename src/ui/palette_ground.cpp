#include "ui/palette_ground.h"

#include "ui/kit_painting.h"

#include <QPainter>

PaletteGround::PaletteGround(QColor Palette::*colour, double radius, QWidget* parent)
    : KitWidget(parent), m_colour(colour), m_radius(radius)
{}

void PaletteGround::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = look().palette.*m_colour;
    if (m_radius <= 0) {
        painter.fillRect(rect(), colour);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), m_radius, colour);
}
