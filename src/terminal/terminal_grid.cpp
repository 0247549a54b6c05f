#include "terminal/terminal_grid.h"

#include <algorithm>
#include <cstring>

TerminalGrid::TerminalGrid(int rows, int columns)
    : m_rows(rows), m_columns(columns), m_mainRows(std::size_t(rows), Row(std::size_t(columns))),
      m_alternateRows(m_mainRows)
{
}

TerminalGrid::Cell TerminalGrid::blank() const
{
    Cell cell;
    cell.shown.attrs = m_pen.attrs;
    cell.shown.fg = m_pen.fg;
    cell.shown.bg = m_pen.bg;
    return cell;
}

void TerminalGrid::resize(int rows, int columns)
{
    const Cell added = blank();
    for (std::vector<Row>* grid : {&m_mainRows, &m_alternateRows}) {
        grid->resize(std::size_t(rows), Row(std::size_t(columns), added));
        for (Row& row : *grid)
            row.resize(std::size_t(columns), added);
    }
    for (std::vector<RowMarks>* rowMarks : {&m_mainMarks, &m_alternateMarks}) {
        if (rowMarks->empty())
            continue;
        rowMarks->resize(std::size_t(rows));
        for (RowMarks& marks : *rowMarks)
            std::erase_if(marks, [columns](const auto& mark) { return mark.first >= columns; });
    }
    m_rows = rows;
    m_columns = columns;
}

void TerminalGrid::setPen(VTermAttr attribute, const VTermValue& value)
{
    switch (attribute) {
    case VTERM_ATTR_BOLD:
        m_pen.attrs.bold = unsigned(value.boolean);
        break;
    case VTERM_ATTR_UNDERLINE:
        m_pen.attrs.underline = unsigned(value.number);
        break;
    case VTERM_ATTR_ITALIC:
        m_pen.attrs.italic = unsigned(value.boolean);
        break;
    case VTERM_ATTR_BLINK:
        m_pen.attrs.blink = unsigned(value.boolean);
        break;
    case VTERM_ATTR_REVERSE:
        m_pen.attrs.reverse = unsigned(value.boolean);
        break;
    case VTERM_ATTR_STRIKE:
        m_pen.attrs.strike = unsigned(value.boolean);
        break;
    case VTERM_ATTR_FONT:
        m_pen.attrs.font = unsigned(value.number);
        break;
    case VTERM_ATTR_FOREGROUND:
        m_pen.fg = value.color;
        break;
    case VTERM_ATTR_BACKGROUND:
        m_pen.bg = value.color;
        break;
    default:
        break;
    }
}

bool TerminalGrid::put(const VTermGlyphInfo& glyph, VTermPos position)
{
    if (position.row < 0 || position.row >= m_rows || position.col < 0 || position.col >= m_columns)
        return false;
    Row& row = screen()[std::size_t(position.row)];
    Cell& cell = row[std::size_t(position.col)];
    // A character written over either half of a wide one blanks its other
    // half, as xterm does, rather than leave half a character shown.
    const int end = std::min(position.col + glyph.width, m_columns);
    int first = position.col;
    int last = end;
    if (position.col > 0 && cell.shown.chars[0] == coveredColumn) {
        row[std::size_t(position.col) - 1] = blank();
        --first;
    }
    if (end < m_columns && row[std::size_t(end)].shown.chars[0] == coveredColumn) {
        row[std::size_t(end)] = blank();
        ++last;
    }
    dropMarks(position.row, first, last);
    // The pen holds no characters, so the cell takes it whole and then the
    // glyph's; nearly every glyph is one character.
    if (glyph.chars[0])
        cell.shown = m_pen;
    else
        cell.shown.chars[0] = 0;
    for (int count = 0; count < VTERM_MAX_CHARS_PER_CELL && glyph.chars[count]; ++count)
        cell.shown.chars[count] = glyph.chars[count];
    cell.shown.width = char(glyph.width);
    cell.shown.attrs.dwl = glyph.dwl;
    cell.shown.attrs.dhl = glyph.dhl;
    cell.guarded = glyph.protected_cell;
    for (int column = position.col + 1; column < end; ++column)
        row[std::size_t(column)].shown.chars[0] = coveredColumn;
    return true;
}

void TerminalGrid::erase(VTermRect rect, Erase erase)
{
    const Cell erased = blank();
    const int first = std::max(rect.start_col, 0);
    const int last = std::min(rect.end_col, m_columns);
    for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, m_rows) && first < last; ++row) {
        Row& cells = screen()[std::size_t(row)];
        const auto from = cells.begin() + first;
        const auto to = cells.begin() + last;
        if (erase == Erase::all)
            std::fill(from, to, erased);
        else
            std::replace_if(from, to, [](const Cell& cell) { return !cell.guarded; }, erased);
        // A guarded cell that outlives a selective erase keeps its marks.
        if (erase == Erase::all)
            dropMarks(row, first, last);
        mendWide(row, first);
        mendWide(row, last);
    }
}

void TerminalGrid::mendWide(int row, int column)
{
    if (column <= 0 || column > m_columns)
        return;
    Row& cells = screen()[std::size_t(row)];
    Cell& left = cells[std::size_t(column) - 1];
    const bool leftStarts = left.shown.chars[0] != coveredColumn && left.shown.width == 2;
    const bool covered = column < m_columns && cells[std::size_t(column)].shown.chars[0] == coveredColumn;
    if (leftStarts && !covered) {
        left = blank();
        dropMarks(row, column - 1, column);
    } else if (covered && !leftStarts) {
        cells[std::size_t(column)] = blank();
    }
}

void TerminalGrid::dropMarks(int row, int first, int end)
{
    if (marks().empty())
        return;
    RowMarks& rowMarks = marks()[std::size_t(row)];
    if (!rowMarks.empty())
        std::erase_if(rowMarks, [first, end](const auto& mark) { return mark.first >= first && mark.first < end; });
}

QString TerminalGrid::moreMarks(int row, int column) const
{
    const std::vector<RowMarks>& all = m_alternate ? m_alternateMarks : m_mainMarks;
    if (all.empty())
        return {};
    const RowMarks& rowMarks = all[std::size_t(row)];
    for (const auto& [at, text] : rowMarks)
        if (at == column)
            return text;
    return {};
}

void TerminalGrid::addMarks(int row, int column, const QString& more)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    if (marks().empty())
        marks().resize(std::size_t(m_rows));
    RowMarks& rowMarks = marks()[std::size_t(row)];
    for (auto& [at, text] : rowMarks) {
        if (at == column) {
            text += more;
            return;
        }
    }
    rowMarks.emplace_back(column, more);
}

void TerminalGrid::move(VTermRect to, VTermRect from)
{
    std::vector<Row>& rows = screen();
    if (to.start_col == 0 && from.start_col == 0 && to.end_col == m_columns && from.end_col == m_columns) {
        // Whole rows trade places; those left behind are erased next.
        const auto rotate = [&](auto& list) {
            if (to.start_row < from.start_row)
                std::rotate(list.begin() + to.start_row, list.begin() + from.start_row, list.begin() + from.end_row);
            else
                std::rotate(list.begin() + from.start_row, list.begin() + from.end_row, list.begin() + to.end_row);
        };
        rotate(rows);
        if (!marks().empty())
            rotate(marks());
        return;
    }
    // A row's marks go with its cells; those where the cells land go.
    const auto moveMarks = [&](int target, int source) {
        std::vector<RowMarks>& all = marks();
        if (all.empty() || (all[std::size_t(source)].empty() && all[std::size_t(target)].empty()))
            return;
        const RowMarks moved = all[std::size_t(source)];
        dropMarks(target, to.start_col, to.end_col);
        for (const auto& [column, text] : moved)
            if (column >= from.start_col && column < from.end_col)
                all[std::size_t(target)].emplace_back(column - from.start_col + to.start_col, text);
    };
    const int height = to.end_row - to.start_row;
    const std::size_t width = std::size_t(to.end_col - to.start_col);
    const auto moveRow = [&](int offset) {
        Row& cells = rows[std::size_t(to.start_row + offset)];
        std::memmove(&cells[std::size_t(to.start_col)],
                     &rows[std::size_t(from.start_row + offset)][std::size_t(from.start_col)], width * sizeof(Cell));
        moveMarks(to.start_row + offset, from.start_row + offset);
        mendWide(to.start_row + offset, to.start_col);
        mendWide(to.start_row + offset, to.end_col);
    };
    if (to.start_row <= from.start_row)
        for (int offset = 0; offset < height; ++offset)
            moveRow(offset);
    else
        for (int offset = height; offset-- > 0;)
            moveRow(offset);
}

void TerminalGrid::setRow(int row, const VTermScreenCell* cells)
{
    Row& target = screen()[std::size_t(row)];
    for (int column = 0; column < m_columns; ++column)
        target[std::size_t(column)] = Cell{.shown = cells[column]};
    if (!marks().empty())
        marks()[std::size_t(row)].clear();
}

void TerminalGrid::resetPens(const VTermColor& foreground, const VTermColor& background)
{
    for (Row& cells : screen()) {
        for (Cell& cell : cells) {
            cell.shown.attrs = {};
            cell.shown.fg = foreground;
            cell.shown.bg = background;
        }
    }
}

VTermScreenCell TerminalGrid::shownAt(const Row& cells, int column) const
{
    VTermScreenCell shown = cells[std::size_t(column)].shown;
    shown.attrs.reverse ^= unsigned(m_reverse);
    shown.width = column + 1 < m_columns && cells[std::size_t(column) + 1].shown.chars[0] == coveredColumn ? 2 : 1;
    return shown;
}

VTermScreenCell TerminalGrid::cell(int row, int column) const
{
    return shownAt(screen()[std::size_t(row)], column);
}

bool TerminalGrid::blankFrom(int row, int column) const
{
    const Row& cells = screen()[std::size_t(row)];
    return std::all_of(cells.begin() + std::max(column, 0), cells.end(),
                       [](const Cell& cell) { return cell.shown.chars[0] == 0; });
}
