#pragma once

#include "ui/kit_widget.h"

class QVBoxLayout;

// A ground of one palette colour, square or with rounded corners, that
// follows the window's theme: the backgrounds of pages, rows, notes and
// cards on the project screens.
class PaletteGround : public KitWidget {
    Q_OBJECT
public:
    PaletteGround(QColor Palette::*colour, double radius = 0, QWidget* parent = nullptr);

    // Fills `page` edge to edge with a square ground of the colour and gives
    // the column laid out on it, without margins or spacing.
    static QVBoxLayout* fillPage(QWidget& page, QColor Palette::*colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor Palette::*m_colour;
    double m_radius;
};
