#pragma once

#include "text/line_hunk.h"

// What the line gutter asks of the editor around it: to take a hunk back
// when its button is pressed.
class GutterHost {
public:
    // Puts the hunk's base lines back in place of its working lines.
    virtual void takeBackChange(const LineHunk& hunk) = 0;

protected:
    ~GutterHost() = default;
};
