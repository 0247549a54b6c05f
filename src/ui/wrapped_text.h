#pragma once

#include "ui/gs_font_modifier.h"

#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Text broken at word boundaries onto lines of a width, as the kit's labels
// show it: at most a number of lines, the last one shown carrying the rest cut
// with an ellipsis. Widgets that paint several texts of their own share it
// with the label, so both break a text the same way.
namespace WrappedText {

// The lines of `text` at `width`; `maxLines` 0 keeps every line.
QStringList lines(const QString& text, const QFont& font, int width, int maxLines);
// The height of one line of a style: the font's own and the style's spacing.
int lineHeight(const GSFontModifier& style);
// Draws `lines` from the top of `area`, one line height each, trimmed and
// centred in their line.
void paint(QPainter& painter, const QRectF& area, const QStringList& lines, int lineHeight,
           Qt::Alignment horizontal);

} // namespace WrappedText
