/*
 * Converts between a content offset and the thumb's place on its track, deriving each result from
 * the three stored numbers and changing none of them.
 */
#include "ui/scroll_geometry.h"

#include <algorithm>

double ScrollGeometry::thumbLength() const
{
    return std::max(24.0, viewport * viewport / std::max(1.0, content));
}

double ScrollGeometry::fraction() const
{
    const double value = offset / range();
    // Written so that a value that is not a number lands on 0.
    if (!(value > 0))
        return 0;
    return std::min(1.0, value);
}

std::optional<ScrollGeometry::DragAnchor> ScrollGeometry::dragAnchor(double startY) const
{
    if (range() <= 1 || travel() <= 0)
        return std::nullopt;
    const double top = thumbTop();
    if (startY >= top && startY <= top + thumbLength())
        return DragAnchor{startY, offset};
    // With a viewport of 400 and content of 1600 the thumb is 100 long and the travel 292, so a
    // press at 300 gives 246 / 292 * 1200, about 1011, and the thumb's middle lands on 300.
    const double target = (startY - thumbLength() / 2 - 4) / travel() * range();
    return DragAnchor{startY, std::clamp(target, 0.0, range())};
}

// Needs a geometry that can scroll, as dragAnchor checks: travel is a divisor, and clamp needs a
// range not below 0.
double ScrollGeometry::draggedOffset(const DragAnchor& anchor, double y) const
{
    return std::clamp(anchor.offset + (y - anchor.y) / travel() * range(), 0.0, range());
}
