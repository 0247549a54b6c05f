#include "terminal/terminal_grid.h"

#include <algorithm>
#include <cstring>
#include <utility>

TerminalGrid::TerminalGrid(int rows, int columns)
    : m_rows(rows), m_columns(columns), m_mainRows{.rows = std::vector<ScrolledLine>(std::size_t(rows))},
      m_alternateRows(m_mainRows)
{
    for (RowRing* screen : {&m_mainRows, &m_alternateRows})
        for (ScrolledLine& row : screen->rows)
            row.cells.resize(std::size_t(columns));
}

void TerminalGrid::resize(int rows, int columns)
{
    m_plain = {};
    const PackedCell added = blank();
    for (RowRing* ring : {&m_mainRows, &m_alternateRows}) {
        std::vector<ScrolledLine>& screen = ring->inOrder();
        screen.resize(std::size_t(rows));
        for (ScrolledLine& row : screen) {
            row.cells.resize(std::size_t(columns), added);
            std::erase_if(row.combining, [columns](const auto& mark) { return mark.first >= columns; });
            // A wide character cut from the column it covered is one column
            // wide.
            if (row.cells.back().width == 2)
                row.cells.back().width = 1;
        }
    }
    m_rows = rows;
    m_columns = columns;
}

void TerminalGrid::setPen(std::uint16_t written, std::uint16_t erased)
{
    m_written = written;
    m_erased = erased;
    m_penSet = true;
}

bool TerminalGrid::putAny(const VTermGlyphInfo& glyph, VTermPos position)
{
    m_plain = {};
    if (position.row < 0 || position.row >= m_rows || position.col < 0 || position.col >= m_columns)
        return false;
    ScrolledLine& row = screen()[std::size_t(position.row)];
    std::vector<PackedCell>& cells = row.cells;
    PackedCell& cell = cells[std::size_t(position.col)];
    // A character written over either half of a wide one blanks its other
    // half, as xterm does, rather than leave half a character shown.
    const int end = std::min(position.col + glyph.width, m_columns);
    if (position.col > 0 && cell.width == 0) {
        cells[std::size_t(position.col) - 1] = blank();
        dropMarks(row, position.col - 1, position.col);
    }
    if (end < m_columns && cells[std::size_t(end)].width == 0)
        cells[std::size_t(end)] = blank();
    dropMarks(row, position.col, end);
    const bool combined = glyph.chars[0] && glyph.chars[1];
    cell = PackedCell{.character = char32_t(glyph.chars[0]),
                      .style = glyph.chars[0] ? m_written : cell.style,
                      .width = std::uint8_t(end - position.col),
                      .combined = combined,
                      .guarded = std::uint8_t(glyph.protected_cell)};
    if (combined) {
        QString marks;
        for (int count = 1; count < VTERM_MAX_CHARS_PER_CELL && glyph.chars[count]; ++count)
            marks += QString::fromUcs4(reinterpret_cast<const char32_t*>(&glyph.chars[count]), 1);
        row.combining.emplace_back(position.col, std::move(marks));
    }
    for (int column = position.col + 1; column < end; ++column) {
        PackedCell& covered = cells[std::size_t(column)];
        covered = PackedCell{.style = cell.style, .width = 0, .guarded = covered.guarded};
    }
    if (row.combining.empty())
        m_plain = {.row = position.row, .cells = cells.data()};
    return true;
}

void TerminalGrid::erase(VTermRect rect, Erase erase)
{
    const PackedCell erased = blank();
    const int first = std::max(rect.start_col, 0);
    const int last = std::min(rect.end_col, m_columns);
    for (int index = std::max(rect.start_row, 0); index < std::min(rect.end_row, m_rows) && first < last; ++index) {
        ScrolledLine& row = screen()[std::size_t(index)];
        const auto from = row.cells.begin() + first;
        const auto to = row.cells.begin() + last;
        if (erase == Erase::all) {
            std::fill(from, to, erased);
            dropMarks(row, first, last);
        } else {
            // A guarded cell that outlives a selective erase keeps its marks.
            std::erase_if(row.combining, [&](const auto& mark) {
                return mark.first >= first && mark.first < last && !row.cells[std::size_t(mark.first)].guarded;
            });
            std::replace_if(from, to, [](const PackedCell& cell) { return !cell.guarded; }, erased);
        }
        mendWide(row, first);
        mendWide(row, last);
    }
}

void TerminalGrid::mendWide(ScrolledLine& row, int column)
{
    if (column <= 0 || column > m_columns)
        return;
    PackedCell& left = row.cells[std::size_t(column) - 1];
    const bool leftStarts = left.width == 2;
    const bool covered = column < m_columns && row.cells[std::size_t(column)].width == 0;
    if (leftStarts && !covered) {
        left = blank();
        dropMarks(row, column - 1, column);
    } else if (covered && !leftStarts) {
        row.cells[std::size_t(column)] = blank();
    }
}

void TerminalGrid::addMarks(int row, int column, const QString& more)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    m_plain = {};
    ScrolledLine& line = screen()[std::size_t(row)];
    line.cells[std::size_t(column)].combined = 1;
    for (auto& [at, text] : line.combining) {
        if (at == column) {
            text += more;
            return;
        }
    }
    line.combining.emplace_back(column, more);
}

void TerminalGrid::move(VTermRect to, VTermRect from)
{
    m_plain = {};
    RowRing& ring = screen();
    if (to.start_col == 0 && from.start_col == 0 && to.end_col == m_columns && from.end_col == m_columns) {
        // Whole rows trade places; those left behind are erased next. The
        // whole screen's rows turn in their ring.
        const auto turn = [&ring](int by) { ring.top = (ring.top + std::size_t(by)) % ring.rows.size(); };
        if (to.start_row == 0 && from.end_row == m_rows && to.start_row < from.start_row)
            return turn(from.start_row);
        if (from.start_row == 0 && to.end_row == m_rows && to.start_row > from.start_row)
            return turn(from.end_row);
        std::vector<ScrolledLine>& rows = ring.inOrder();
        if (to.start_row < from.start_row)
            std::rotate(rows.begin() + to.start_row, rows.begin() + from.start_row, rows.begin() + from.end_row);
        else
            std::rotate(rows.begin() + from.start_row, rows.begin() + from.end_row, rows.begin() + to.end_row);
        return;
    }
    const int height = to.end_row - to.start_row;
    const std::size_t width = std::size_t(to.end_col - to.start_col);
    const auto moveRow = [&](int offset) {
        ScrolledLine& target = ring[std::size_t(to.start_row + offset)];
        const ScrolledLine& source = ring[std::size_t(from.start_row + offset)];
        // What combines with a character goes with it; what was where it
        // lands goes.
        const std::vector<std::pair<int, QString>> moved = source.combining;
        std::memmove(&target.cells[std::size_t(to.start_col)], &source.cells[std::size_t(from.start_col)],
                     width * sizeof(PackedCell));
        dropMarks(target, to.start_col, to.end_col);
        for (const auto& [column, text] : moved)
            if (column >= from.start_col && column < from.end_col)
                target.combining.emplace_back(column - from.start_col + to.start_col, text);
        mendWide(target, to.start_col);
        mendWide(target, to.end_col);
    };
    if (to.start_row <= from.start_row)
        for (int offset = 0; offset < height; ++offset)
            moveRow(offset);
    else
        for (int offset = height; offset-- > 0;)
            moveRow(offset);
}

ScrolledLine TerminalGrid::takeRow(int row, std::vector<PackedCell> room)
{
    m_plain = {};
    ScrolledLine& place = screen()[std::size_t(row)];
    ScrolledLine taken = std::exchange(place, ScrolledLine{.cells = std::move(room)});
    place.cells.resize(std::size_t(m_columns));
    return taken;
}

void TerminalGrid::setRow(int row, const ScrolledLine& line)
{
    m_plain = {};
    ScrolledLine& target = screen()[std::size_t(row)];
    target.cells.assign(std::size_t(m_columns), PackedCell{});
    target.combining.clear();
    // A line cut to a narrower grid can end in half a wide character, and a
    // line whose wide character was deleted can begin with the covered half:
    // either half left alone comes back blank.
    bool afterWide = false;
    const int end = std::min(m_columns, int(line.cells.size()));
    for (int column = 0; column < end; ++column) {
        PackedCell cell = line.cells[std::size_t(column)];
        const bool whole = cell.width == 2 ? column + 1 < m_columns : cell.width == 1 || afterWide;
        afterWide = whole && cell.width == 2;
        if (!whole)
            continue;
        cell.guarded = 0;
        if (cell.combined) {
            const auto found = std::ranges::find(line.combining, column, &std::pair<int, QString>::first);
            if (found != line.combining.end())
                target.combining.push_back(*found);
            else
                cell.combined = 0;
        }
        target.cells[std::size_t(column)] = cell;
    }
}

void TerminalGrid::restyle(std::uint16_t written, std::uint16_t erased)
{
    for (ScrolledLine& row : screen().rows)
        for (PackedCell& cell : row.cells)
            cell.style = cell.character || cell.width == 0 ? written : erased;
}

void TerminalGrid::visit(const std::function<void(const ScrolledLine&)>& visit) const
{
    for (const RowRing* screen : {&m_mainRows, &m_alternateRows})
        for (const ScrolledLine& row : screen->rows)
            visit(row);
}

bool TerminalGrid::blankFrom(int row, int column) const
{
    const std::vector<PackedCell>& cells = screen()[std::size_t(row)].cells;
    return std::all_of(cells.begin() + std::max(column, 0), cells.end(),
                       [](const PackedCell& cell) { return cell.character == 0 && cell.width != 0; });
}
