#pragma once

#include "ui/gs_font.h"

#include <QFont>

// A text style applied at the user's text scale: every size grows and shrinks
// together, and the letter and line spacing follow the scaled size.
struct GSFontModifier {
    GSFont style;
    double scale = 1.0;

    double scaledSize() const { return style.size * scale; }
    // The font at the scaled size, bold when the style asks, with its letter
    // spacing applied.
    QFont font() const;
    // Letter spacing in pixels.
    double tracking() const { return style.em * scaledSize(); }
    // Extra space between lines: what the style's line height adds to the
    // font's own, never negative; 0 for a style without a line height, so an
    // outer setting is never inherited.
    double lineSpacing() const;
};
