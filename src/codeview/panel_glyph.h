#pragma once

#include "ui/kit_button.h"

#include "ui/palette.h"

// A small button of a panel header that shows one glyph of the icon font,
// growing with the text scale in a fixed 24 by 22 frame; the accent on a
// soft card while the pointer is over it.
class PanelGlyph : public KitButton {
    Q_OBJECT

public:
    PanelGlyph(QChar glyph, const QString& help, QWidget* parent = nullptr);

    QChar glyph() const { return m_glyph; }

    QSize sizeHint() const override { return {24, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // How the glyph is drawn: its size, whether it grows with the text
    // scale, and its colour while the pointer is elsewhere.
    struct Drawing {
        double size;
        bool followsTextScale;
        QColor Palette::*resting;
    };
    PanelGlyph(QChar glyph, const QString& help, Drawing drawing, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

private:
    QChar m_glyph;
    Drawing m_drawing;
};
