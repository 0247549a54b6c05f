#pragma once

#include <QList>

// Where one hunk of the diff lies, in the text view's content coordinates:
// the top of its removed block, the top of each removed row followed by the
// block's end, and the top and bottom of its working lines. A hunk that adds
// no lines has `addedTop` and `bottom` at the end of its removed block.
struct HunkFrame {
    double top = 0;
    QList<double> removedTops;
    double addedTop = 0;
    double bottom = 0;

    friend bool operator==(const HunkFrame&, const HunkFrame&) = default;
};
