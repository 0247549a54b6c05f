#pragma once

#include "ui/palette.h"
#include "ui/theme.h"

#include <QMetaType>

// What a view draws with: its window's palette, theme and text scale. A view
// outside any window that sets one draws with the dark tavrin palette at
// text scale 1.
struct Look {
    Palette palette = Palette::darkTavrin();
    Theme theme = Theme::dark;
    double textScale = 1.0;

    friend bool operator==(const Look&, const Look&) = default;
};

Q_DECLARE_METATYPE(Look)
