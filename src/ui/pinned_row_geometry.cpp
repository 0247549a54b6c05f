/*
 * Works out sizes and frames from plain numbers, touching no widget, so the same inputs give the
 * same row.
 */
#include "ui/pinned_row_geometry.h"

#include <algorithm>

namespace PinnedRowGeometry {

QSizeF measure(const QList<QSizeF>& children, double gap, std::optional<double> proposedWidth)
{
    // The gap counts even with one child or none.
    double width = gap;
    double height = 0;
    for (const QSizeF& child : children) {
        width += child.width();
        height = std::max(height, child.height());
    }
    return {proposedWidth.value_or(width), height};
}

QList<QRectF> place(const QList<QSizeF>& children, const QRectF& bounds, std::optional<double> start, double gap)
{
    QList<QRectF> frames;
    if (children.isEmpty())
        return frames;
    const double middle = bounds.center().y();
    const QSizeF first = children[0];
    frames.append(QRectF(bounds.left(), middle - first.height() / 2, first.width(), first.height()));
    if (children.size() < 2)
        return frames;

    const QSizeF second = children[1];
    // With 100 for the first child, a gap of 10 and 80 for the second, a width of 300 and a start
    // of 150 put the second at 150. At width 160 only 50 is left, so the limit is 110, which beats
    // the start, and the second lies there 50 wide.
    const double xMin = first.width() + gap;
    const double available = bounds.width() - xMin;
    const double width = available >= second.width() ? second.width() : std::max(0.0, available);
    double limit = bounds.width() - width;
    if (start)
        limit = std::min(limit, *start);
    const double x = std::max(xMin, limit);
    frames.append(QRectF(bounds.left() + x, middle - second.height() / 2, std::max(0.0, bounds.width() - x),
                         second.height()));
    return frames;
}

} // namespace PinnedRowGeometry
