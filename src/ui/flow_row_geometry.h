#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The arithmetic of a row that lays its children out like words in a
// paragraph: left to right at their ideal sizes, starting a new row whenever
// the next child would cross the right edge. `spacing` is both the gap between
// neighbours and the gap between rows.
namespace FlowRowGeometry {

// The size for a proposed width (none, or an infinite one, means unbounded).
// With a bounded width the width is that width; unbounded, it is the children's
// widths plus one spacing per child.
QSizeF measure(double spacing, const QList<QSizeF>& children, std::optional<double> proposedWidth);

// Each child's frame inside the bounds. A child wider than the bounds sits alone
// on its row and sticks out; children sit at the top of their row.
QList<QRectF> place(double spacing, const QList<QSizeF>& children, const QRectF& bounds);

} // namespace FlowRowGeometry
