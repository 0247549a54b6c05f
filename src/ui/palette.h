#pragma once

#include "ui/theme.h"
#include "ui/tint.h"

#include <QColor>

// The sixteen named colours every screen draws with, and the tint they belong
// to. There are four fixed palettes, one per theme and tint.
struct Palette {
    QColor bg;
    QColor sunk;
    QColor col;
    QColor card;
    QColor cardh;
    QColor ink;
    QColor ink2;
    QColor ink3;
    QColor dim;
    QColor rule;
    QColor accent;
    QColor chip;
    QColor done;
    QColor scrim;
    QColor danger;
    QColor panel;
    Tint tint = Tint::tavrin;

    friend bool operator==(const Palette&, const Palette&) = default;

    static const Palette& darkTavrin();
    static const Palette& lightTavrin();
    static const Palette& darkGraphite();
    static const Palette& lightGraphite();
    // The palette of an effective theme and a tint.
    static const Palette& of(Theme theme, Tint tint);
};
