#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>

class QPainter;

// The few shapes and texts the kit's widgets are drawn from.
namespace KitPainting {

// The size one line of text takes in a font: its advance and the font's height.
QSizeF textSize(const QString& text, const QFont& font);

// One line of text at the left of `rect`, centred vertically, in `font` as
// textSize measures it, whatever the painted widget's own font.
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour);

// A list's fold chevron, 8 pixels high whatever the text scale, centred in
// `rect`: pointing right while its section is closed, down while open.
enum class ChevronPoint { right, down };
void drawChevron(QPainter& painter, const QRectF& rect, ChevronPoint point, const QColor& colour);

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour);

// A 1-pixel outline drawn inside the edge of the rounded rectangle, so it never
// spills past the shape.
void strokeRoundedInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour);

// The corner radius that makes a rectangle a capsule.
inline double capsuleRadius(const QRectF& rect)
{
    return std::min(rect.width(), rect.height()) / 2;
}

} // namespace KitPainting
