#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// A cell as the grid and the scrollback keep it: 8 bytes, the style shared by
// index into the screen's table of styles. Characters that combine with the
// base one are rare and kept aside in the line. A wide character is 2 wide and
// the column it covers 0, in its style.
struct PackedCell {
    char32_t character = 0;
    std::uint16_t style = 0;
    std::uint8_t width = 1;
    std::uint8_t combined : 1 = 0;
    // Written under selective-erase protection.
    std::uint8_t guarded : 1 = 0;
};

// One row of the grid, which moves whole into the scrollback as it leaves the
// top, blanks at its end then left out.
struct ScrolledLine {
    std::vector<PackedCell> cells;
    // The characters that combine with the base one, by column.
    std::vector<std::pair<int, QString>> combining;
    // The text ran on past the grid's right edge into the next line, so
    // copying joins the two and a grid of another width lays them out as one.
    bool continues = false;
};
