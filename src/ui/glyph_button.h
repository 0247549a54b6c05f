#pragma once

#include "ui/kit_button.h"
#include "ui/palette.h"

#include <QSize>

// A plain button that shows one glyph of the icon font, at a size that
// grows with the text scale, centred in a fixed frame that takes clicks over
// its whole area; the accent while the pointer is over it, the rule colour
// while it cannot be used. With the cross it is the panel close button of panel headers.
class GlyphButton : public KitButton {
    Q_OBJECT

public:
    GlyphButton(QChar glyph, double size, QSize frame, QColor Palette::*colour, const QString& name,
                QWidget* parent = nullptr);

    QChar glyph() const { return m_glyph; }
    void setGlyph(QChar glyph, const QString& name);
    // The palette colour the glyph is drawn in while the pointer is away.
    void setColour(QColor Palette::*colour);

    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar m_glyph;
    double m_size;
    QSize m_frame;
    QColor Palette::*m_colour;
};
