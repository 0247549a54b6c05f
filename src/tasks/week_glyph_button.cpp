/*
 * Draws a single glyph in a fixed square, reading the palette and text scale from the current look
 * at each use, so size and colours are not cached here.
 */
#include "tasks/week_glyph_button.h"

#include "ui/gs_font_modifier.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

WeekGlyphButton::WeekGlyphButton(QString glyph, Style style, QWidget* parent)
    : KitButton(parent), m_glyph(std::move(glyph)), m_style(std::move(style))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

double WeekGlyphButton::scale() const
{
    return m_style.scales ? look().textScale : 1.0;
}

QColor WeekGlyphButton::glyphColour() const
{
    const Palette palette = look().palette;
    // The hover colour applies only when the pointer is over the button and the style names one;
    // otherwise the plain colour stays.
    return palette.*(isHovering() && m_style.hoverColour ? *m_style.hoverColour : m_style.colour);
}

QSize WeekGlyphButton::sizeHint() const
{
    // Rounded up so the scaled square is never cut short: a side of 18 at scale 1.1 is 19.8 and
    // becomes 20.
    const int side = int(std::ceil(m_style.side * scale()));
    return {side, side};
}

void WeekGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_style.fill)
        KitPainting::fillRounded(painter, box, m_style.radius, look().palette.*(*m_style.fill));
    painter.setFont(GSFontModifier{m_style.font, scale()}.font());
    painter.setPen(glyphColour());
    painter.drawText(box, Qt::AlignCenter, m_glyph);
}

#include "moc_week_glyph_button.cpp"
