#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// A cell as the scrollback keeps it: 8 bytes, the style shared by index into
// the screen's table of styles. Characters that combine with the base one are
// rare and kept aside in the line.
struct PackedCell {
    char32_t character = 0;
    std::uint16_t style = 0;
    std::uint8_t width = 1;
    std::uint8_t combined = 0;
};

// One line of the grid as the scrollback keeps it, blanks at its end left out.
struct ScrolledLine {
    std::vector<PackedCell> cells;
    // The characters that combine with the base one, by column.
    std::vector<std::pair<int, QString>> combining;
    // The text ran on past the grid's right edge into the next line, so
    // copying joins the two and a grid of another width lays them out as one.
    bool continues = false;
};
