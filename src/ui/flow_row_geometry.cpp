#include "ui/flow_row_geometry.h"

#include <cmath>
#include <limits>

namespace FlowRowGeometry {

QSizeF measure(double spacing, const QList<QSizeF>& children, std::optional<double> proposedWidth)
{
    const double available = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (const QSizeF& child : children) {
        if (x > 0 && x + child.width() > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += child.width() + spacing;
        rowHeight = std::max(rowHeight, child.height());
    }
    return {std::isfinite(available) ? available : x, y + rowHeight};
}

QList<QRectF> place(double spacing, const QList<QSizeF>& children, const QRectF& bounds)
{
    QList<QRectF> frames;
    double x = bounds.left();
    double y = bounds.top();
    double rowHeight = 0;
    for (const QSizeF& child : children) {
        if (x > bounds.left() && x + child.width() > bounds.right()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        frames.append(QRectF(QPointF(x, y), child));
        x += child.width() + spacing;
        rowHeight = std::max(rowHeight, child.height());
    }
    return frames;
}

} // namespace FlowRowGeometry
