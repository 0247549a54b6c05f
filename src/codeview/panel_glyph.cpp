/*
 * Paints one icon-font character centred in a fixed frame, over a rounded card on hover. The
 * public constructor hands a default drawing to the protected one, so a subclass can choose
 * another size, scaling and resting colour while the painting stays shared.
 */
#include "codeview/panel_glyph.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QPainter>

PanelGlyph::PanelGlyph(QChar glyph, const QString& help, QWidget* parent)
    : PanelGlyph(glyph, help, {.size = 11, .followsTextScale = true, .resting = &Palette::ink2}, parent)
{
}

PanelGlyph::PanelGlyph(QChar glyph, const QString& help, Drawing drawing, QWidget* parent)
    : KitButton(parent), m_glyph(glyph), m_drawing(drawing)
{
    setToolTip(help);
    setAccessibleName(help);
    // During construction this call reaches this class's own hint, even where a subclass overrides
    // it.
    setFixedSize(sizeHint());
}

void PanelGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look shown = look();
    if (isHovering()) {
        QColor hover = shown.palette.cardh;
        hover.setAlphaF(hover.alphaF() * 0.6);
        KitPainting::fillRounded(painter, rect(), 5, hover);
    }
    // At a text scale of 1.5 the default size 11 becomes 16.5; the frame stays as it is.
    const QFont font = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid),
                                            m_drawing.size * (m_drawing.followsTextScale ? shown.textScale : 1.0));
    const QString text{m_glyph};
    const QSizeF size = KitPainting::textSize(text, font);
    KitPainting::drawText(painter, QRectF((width() - size.width()) / 2, 0, size.width(), height()), text, font,
                          isHovering() ? shown.palette.accent : shown.palette.*m_drawing.resting);
}

#include "moc_panel_glyph.cpp"
