#include "ui/palette_ground.h"

#include "ui/kit_painting.h"

#include <QPainter>
#include <QVBoxLayout>

PaletteGround::PaletteGround(QColor Palette::*colour, double radius, QWidget* parent)
    : KitWidget(parent), m_colour(colour), m_radius(radius)
{}

QVBoxLayout* PaletteGround::fillPage(QWidget& page, QColor Palette::*colour)
{
    auto* outer = new QVBoxLayout(&page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* ground = new PaletteGround(colour, 0, &page);
    outer->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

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

#include "moc_palette_ground.cpp"
