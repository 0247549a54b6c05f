#pragma once

#include <cstdint>
#include <vector>

// A cell as the grid and the scrollback keep it: 8 bytes, the style shared by
// index into the screen's table of styles. A character that marks combine
// with is kept with its marks in the grid's table of clusters, and the cell
// holds its index there instead of the character. A wide character is 2 wide
// and the column it covers 0, in its style.
struct PackedCell {
    char32_t character = 0;
    std::uint32_t style : 24 = 0;
    std::uint32_t width : 2 = 1;
    // `character` is the index of a cluster.
    std::uint32_t combined : 1 = 0;
    // Written under selective-erase protection.
    std::uint32_t guarded : 1 = 0;
};
static_assert(sizeof(PackedCell) == 8, "a cell stays 8 bytes");

// One row of the grid, which is kept in the scrollback as it leaves the top,
// with only the cells it uses: blanks at its end left out.
struct ScrolledLine {
    std::vector<PackedCell> cells;
    // The text ran on past the grid's right edge into the next line, so
    // copying joins the two and a grid of another width lays them out as one.
    bool continues = false;
    // Shown at twice the width (DECDWL): the cells of its left half take
    // the whole line.
    bool doubleWidth = false;
    // Shown at twice the height as well (DECDHL), as the top or the bottom
    // half of the letters, the other half on the line above or below.
    enum class Height : std::uint8_t { single, top, bottom };
    Height height = Height::single;
};
