#include "terminal/terminal_grid.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Below this many characters with marks the table is never gone over for
// unused ones.
constexpr std::uint32_t gridLeastClustersCollected = 4096;

} // namespace

TerminalGrid::TerminalGrid(int rows, int columns)
    : m_rows(rows), m_columns(columns), m_mainRows{.rows = std::vector<ScrolledLine>(std::size_t(rows))},
      m_alternateRows(m_mainRows), m_clusters({}, 1 << 24, gridLeastClustersCollected)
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
            // A wide character cut from the column it covered is one column
            // wide.
            if (row.cells.back().width == 2)
                row.cells.back().width = 1;
        }
    }
    m_rows = rows;
    m_columns = columns;
}

void TerminalGrid::setPen(std::uint32_t written, std::uint32_t erased)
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
    std::vector<PackedCell>& cells = screen()[std::size_t(position.row)].cells;
    PackedCell& cell = cells[std::size_t(position.col)];
    // A character written over either half of a wide one blanks its other
    // half, as xterm does, rather than leave half a character shown.
    const int end = std::min(position.col + glyph.width, m_columns);
    if (position.col > 0 && cell.width == 0)
        cells[std::size_t(position.col) - 1] = blank();
    if (end < m_columns && cells[std::size_t(end)].width == 0)
        cells[std::size_t(end)] = blank();
    char32_t character = glyph.chars[0];
    bool combined = false;
    if (character && glyph.chars[1]) {
        std::size_t count = 2;
        while (count < VTERM_MAX_CHARS_PER_CELL && glyph.chars[count])
            ++count;
        // A table with no room left keeps the character alone.
        if (const std::uint32_t cluster =
                m_clusters.index(std::u32string_view(reinterpret_cast<const char32_t*>(glyph.chars), count))) {
            character = cluster;
            combined = true;
        }
    }
    cell = PackedCell{.character = character,
                      .style = glyph.chars[0] ? m_written : cell.style,
                      .width = std::uint32_t(end - position.col),
                      .combined = combined,
                      .guarded = std::uint32_t(glyph.protected_cell)};
    for (int column = position.col + 1; column < end; ++column) {
        PackedCell& covered = cells[std::size_t(column)];
        covered = PackedCell{.style = cell.style, .width = 0, .guarded = covered.guarded};
    }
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
        if (erase == Erase::all)
            std::fill(from, to, erased);
        else
            std::replace_if(from, to, [](const PackedCell& cell) { return !cell.guarded; }, erased);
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
    if (leftStarts && !covered)
        left = blank();
    else if (covered && !leftStarts)
        row.cells[std::size_t(column)] = blank();
}

void TerminalGrid::addMarks(int row, int column, const QString& more)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    PackedCell& cell = screen()[std::size_t(row)].cells[std::size_t(column)];
    if (cell.combined && m_joined.to && cell.character == m_joined.from &&
        m_joined.collections == m_clusters.collections() && m_joined.marks == more) {
        cell.character = m_joined.to;
        return;
    }
    std::u32string cluster = cell.combined ? m_clusters.at(cell.character) : std::u32string(1, cell.character);
    for (const char32_t mark : more.toUcs4())
        cluster += mark;
    if (const std::uint32_t index = m_clusters.index(cluster)) {
        if (cell.combined)
            m_joined = {.from = cell.character, .marks = more, .to = index, .collections = m_clusters.collections()};
        cell.character = index;
        cell.combined = 1;
    }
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
        std::memmove(&target.cells[std::size_t(to.start_col)], &source.cells[std::size_t(from.start_col)],
                     width * sizeof(PackedCell));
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

void TerminalGrid::setRow(int row, const ScrolledLine& line)
{
    m_plain = {};
    ScrolledLine& target = screen()[std::size_t(row)];
    target.cells.assign(std::size_t(m_columns), PackedCell{});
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
        target.cells[std::size_t(column)] = cell;
    }
}

void TerminalGrid::restyle(std::uint32_t written, std::uint32_t erased)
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
