/*
 * Paints one icon glyph centred in a fixed frame. The setters store the new state and ask for a
 * repaint, and painting reads the look, hover and enabled state afresh each time.
 */
#include "ui/glyph_button.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QPainter>

GlyphButton::GlyphButton(QChar glyph, double size, QSize frame, QColor Palette::*colour, const QString& name,
                         QWidget* parent)
    : KitButton(parent), m_glyph(glyph), m_size(size), m_frame(frame), m_colour(colour)
{
    // An icon glyph has no readable text, so this name is what a screen reader can speak.
    setAccessibleName(name);
    setFixedSize(frame);
}

void GlyphButton::setGlyph(QChar glyph, const QString& name)
{
    m_glyph = glyph;
    setAccessibleName(name);
    update();
}

void GlyphButton::setColour(QColor Palette::*colour)
{
    m_colour = colour;
    update();
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look shown = look();
    // Only the glyph scales, not the frame: a size of 12 at text scale 1.5 draws at 18 pixels.
    const QFont font = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), m_size * shown.textScale);
    const QString text{m_glyph};
    const QSizeF size = KitPainting::textSize(text, font);
    // Disabled is tested before hover, so a disabled button under the pointer keeps the rule
    // colour.
    KitPainting::drawText(
        painter, QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()),
        text, font,
        !isEnabled() ? shown.palette.rule : isHovering() ? shown.palette.accent : shown.palette.*m_colour);
}

#include "moc_glyph_button.cpp"
