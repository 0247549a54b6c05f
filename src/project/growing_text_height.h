#pragma once

#include "ui/gs_font_modifier.h"

#include <QString>

// The height of a field that grows with its text: the lines the text takes at
// a width, kept between a least and a most number of lines.
int growingTextHeight(const QString& text, const GSFontModifier& style, int width, int leastLines, int mostLines);
