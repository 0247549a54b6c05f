#pragma once

#include "ui/gs_font.h"
#include "ui/palette.h"

#include <QFont>
#include <QLineEdit>
#include <QString>

// The search panel's fonts: of its query and replacement, and of its filters,
// option toggles and summary.
inline const GSFont searchFieldFont = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption);
inline const GSFont searchSmallFont = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2);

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

// A search text field without a frame, showing `prompt` while empty.
inline QLineEdit* searchField(const QString& prompt)
{
    auto* field = new QLineEdit;
    field->setFrame(false);
    field->setPlaceholderText(prompt);
    return field;
}
