/*
 * Turns a style and a text scale into a font and its line spacing, both worked out from the same
 * scaled size.
 */
#include "ui/gs_font_modifier.h"

#include <algorithm>

QFont GSFontModifier::font() const
{
    QFont font = GSFont::platformFont(style.face, scaledSize());
    if (style.bold)
        font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking());
    return font;
}

double GSFontModifier::lineSpacing() const
{
    if (!style.lineHeight)
        return 0;
    const double size = scaledSize();
    // A line height of 1.4 at size 10 asks for 14: a natural height of 13 leaves 1, one of 15
    // leaves 0.
    return std::max(0.0, *style.lineHeight * size - GSFont::naturalLineHeight(style.face, size));
}
