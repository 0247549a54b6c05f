#pragma once

#include <optional>

// Where a scroll view stands, in pixels: the visible height, the height of the
// scrolled content and how far it is scrolled from the top. It also carries the
// arithmetic of the overlay thumb drawn from it.
struct ScrollGeometry {
    double viewport = 0;
    double content = 0;
    double offset = 0;

    friend bool operator==(const ScrollGeometry&, const ScrollGeometry&) = default;

    double range() const { return content - viewport; }
    // Never shorter than 24, however long the content.
    double thumbLength() const;
    // How far the thumb's top moves, keeping 4 pixels clear at each end.
    double travel() const { return viewport - thumbLength() - 8; }
    // How far down the content is scrolled, 0 to 1; elastic overscroll past
    // either end, and an offset that is not a number, stay at the ends.
    double fraction() const;
    bool showsThumb() const { return range() > 1 && viewport > 0; }
    double thumbTop() const { return 4 + travel() * fraction(); }

    // Where a drag on the mark track begins: its start y and the offset it
    // moves from. A press on the thumb keeps the offset; a press beside it jumps
    // so the thumb's middle comes under the pointer. None when the content
    // cannot scroll.
    struct DragAnchor {
        double y = 0;
        double offset = 0;

        friend bool operator==(const DragAnchor&, const DragAnchor&) = default;
    };
    std::optional<DragAnchor> dragAnchor(double startY) const;
    // The offset for the pointer at y during a drag from `anchor`, kept inside
    // the content.
    double draggedOffset(const DragAnchor& anchor, double y) const;
};
