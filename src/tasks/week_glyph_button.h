#pragma once

#include "ui/gs_font.h"
#include "ui/kit_button.h"
#include "ui/palette.h"

#include <QColor>
#include <QString>

#include <optional>

// A plain button of one glyph centred in a square: the week plan's add, clear
// and week buttons. The glyph is drawn in one palette colour, in another while
// the pointer is over it when one is given, on an optional rounded fill.
class WeekGlyphButton : public KitButton {
    Q_OBJECT
public:
    using Role = QColor Palette::*;

    struct Style {
        GSFont font;
        double side = 18;
        Role colour = &Palette::dim;
        std::optional<Role> hoverColour;
        std::optional<Role> fill;
        double radius = 5;
        // Whether the square and the glyph grow with the text scale.
        bool scales = true;
    };

    WeekGlyphButton(QString glyph, Style style, QWidget* parent = nullptr);

    QString glyph() const { return m_glyph; }
    QColor glyphColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale() const;

    QString m_glyph;
    Style m_style;
};
