#pragma once

#include "ui/palette.h"

#include <QFont>
#include <QLineEdit>

// A finder's or the search panel's text field: the font given, ink text, a
// dim prompt, no ground of its own.
inline void styleSearchField(QLineEdit& field, const QFont& font, const Palette& palette)
{
    field.setFont(font);
    QPalette colours = field.palette();
    colours.setColor(QPalette::Text, palette.ink);
    colours.setColor(QPalette::PlaceholderText, palette.dim);
    colours.setColor(QPalette::Base, Qt::transparent);
    field.setPalette(colours);
}
