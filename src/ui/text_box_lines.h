#pragma once

#include "ui/palette.h"

#include <QFont>

class QPlainTextEdit;

// What the kit's frameless multi-line text boxes share: their colours on a
// ground painted behind them, and a height that follows their text.
namespace TextBoxLines {

// The lines the box's text takes as laid out, at least one.
int count(const QPlainTextEdit& box);
// The box as high as `lines` lines of its font.
void setLines(QPlainTextEdit& box, int lines);
// The font, a clear ground, the ink for text and the dimmed ink for the
// placeholder.
void style(QPlainTextEdit& box, const QFont& font, const Palette& palette);

} // namespace TextBoxLines
