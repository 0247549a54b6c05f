#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The arithmetic of the top bar's two-slot row: the first child at the leading
// edge, the second from `start` when there is room, else as near `start` as
// keeps it inside the row and at least `gap` after the first; with no `start`
// against the trailing edge. Children after the second are not placed.
namespace PinnedRowGeometry {

// The proposed width, or with none the gap plus the children's widths; the
// tallest child's height.
QSizeF measure(const QList<QSizeF>& children, double gap, std::optional<double> proposedWidth);

// The frames of the first two children, each centred vertically. The second
// gets the rest of the row from its x, and its own height.
QList<QRectF> place(const QList<QSizeF>& children, const QRectF& bounds, std::optional<double> start, double gap);

} // namespace PinnedRowGeometry
