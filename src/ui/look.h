#pragma once

#include "ui/palette.h"
#include "ui/theme.h"

#include <QMetaType>

// Whether views may move on their own (turn, glide, fade), or the desktop
// asks for as little motion as can be.
enum class Motion { full, reduced };

// What a view draws with: its window's palette, theme, text scale and motion.
// A view outside any window that sets one draws with the dark tavrin palette
// at text scale 1, in full motion.
struct Look {
    Palette palette = Palette::darkTavrin();
    Theme theme = Theme::dark;
    double textScale = 1.0;
    Motion motion = Motion::full;

    friend bool operator==(const Look&, const Look&) = default;
};

Q_DECLARE_METATYPE(Look)
