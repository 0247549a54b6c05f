#pragma once

#include <QColor>

// A coloured run on the overlay scroller's mark track, standing for a stretch
// of the content, in pixels from its top.
struct ScrollMark {
    double top = 0;
    double bottom = 0;
    QColor color;

    friend bool operator==(const ScrollMark&, const ScrollMark&) = default;
};
