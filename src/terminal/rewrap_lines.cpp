#include "terminal/rewrap_lines.h"

#include <algorithm>

namespace {

struct RewrapCursor {
    bool found = false;
    // The cell of the joined line the place is on; past its end when the
    // place is.
    std::size_t offset = 0;
};

bool rewrapBlank(const PackedCell& cell)
{
    return cell.character == 0 && cell.width == 1 && !cell.combined;
}

// A line of no cells of the size of `line`: a line of double width or
// height stays so, in every row it is laid out in.
ScrolledLine rewrapShape(const ScrolledLine& line)
{
    return {.doubleWidth = line.doubleWidth, .height = line.height};
}

} // namespace

std::deque<ScrolledLine> rewrapLines(std::deque<ScrolledLine> lines, int columns, RewrapPlace& place)
{
    std::deque<ScrolledLine> result;
    RewrapPlace moved = place;
    std::size_t index = 0;
    while (index < lines.size()) {
        // The line as the program wrote it, joined from the rows it ran over.
        const ScrolledLine joinedShape = rewrapShape(lines[index]);
        ScrolledLine joined = joinedShape;
        RewrapCursor cursor;
        for (;; ++index) {
            ScrolledLine& row = lines[index];
            const auto base = int(joined.cells.size());
            if (index == place.line)
                cursor = {.found = true, .offset = std::size_t(base + std::max(place.column, 0))};
            joined.cells.insert(joined.cells.end(), row.cells.begin(), row.cells.end());
            // A wide character that found no room left the last column
            // empty; that column is no part of the text.
            if (row.continues && index + 1 < lines.size() && !row.cells.empty() && rewrapBlank(row.cells.back()) &&
                !lines[index + 1].cells.empty() && lines[index + 1].cells.front().width == 2)
                joined.cells.pop_back();
            if (!row.continues || index + 1 == lines.size())
                break;
        }
        ++index;
        const std::size_t end = joined.cells.size();
        ScrolledLine row = joinedShape;
        for (std::size_t at = 0; at < end;) {
            PackedCell cell = joined.cells[at];
            const bool wide = cell.width == 2;
            // The column a wide character covers goes with it; one whose
            // character is gone is a blank of its own.
            if (cell.width == 0)
                cell = {.style = cell.style};
            const int width = wide ? 2 : 1;
            if (int(row.cells.size()) + width > columns) {
                if (std::all_of(joined.cells.begin() + std::ptrdiff_t(at), joined.cells.end(), rewrapBlank))
                    break;
                row.continues = true;
                result.push_back(std::move(row));
                row = joinedShape;
            }
            const auto column = int(row.cells.size());
            if (cursor.found && cursor.offset >= at && cursor.offset < at + std::size_t(width)) {
                moved = {.line = result.size(), .column = column + int(cursor.offset - at)};
                cursor.found = false;
            }
            row.cells.push_back(cell);
            if (wide) {
                const bool covered = at + 1 < end && joined.cells[at + 1].width == 0;
                row.cells.push_back(covered ? joined.cells[at + 1] : PackedCell{.style = cell.style, .width = 0});
                at += covered ? 2 : 1;
            } else {
                ++at;
            }
        }
        if (cursor.found)
            moved = {.line = result.size(),
                     .column = std::min(int(row.cells.size() + (cursor.offset - std::min(cursor.offset, end))),
                                        columns - 1)};
        result.push_back(std::move(row));
    }
    place = moved;
    return result;
}
