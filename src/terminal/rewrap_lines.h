#pragma once

#include "terminal/scrolled_line.h"

#include <cstddef>
#include <deque>

// A place in a list of lines: the line's index and a column in it.
struct RewrapPlace {
    std::size_t line = 0;
    int column = 0;
};

// Lays the lines out again for a grid `columns` wide: lines that ran on past
// the old edge are joined and broken at the new one, a wide character never
// split between two lines; lines that ended where the program broke them stay
// broken there. `place` (the cursor) moves with the character it is on; past
// a line's end it keeps its distance from the end, within the grid.
std::deque<ScrolledLine> rewrapLines(std::deque<ScrolledLine> lines, int columns, RewrapPlace& place);
