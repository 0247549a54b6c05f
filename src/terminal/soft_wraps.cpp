#include "terminal/soft_wraps.h"

#include <algorithm>
#include <utility>

SoftWraps::SoftWraps(int rows, int columns, std::deque<ScrolledLine>& scrollback)
    : m_columns(columns), m_scrollback(scrollback), m_rows(std::size_t(rows), RunsOn::no)
{
}

bool SoftWraps::runsOn(int line) const
{
    if (line >= 0)
        return line < int(m_rows.size()) && m_rows[std::size_t(line)] == RunsOn::yes;
    const auto index = std::ptrdiff_t(m_scrollback.size()) + line;
    return index >= 0 && m_scrollback[std::size_t(index)].continues;
}

bool SoftWraps::mainRunsOn(int row) const
{
    if (!m_alternate)
        return runsOn(row);
    return row >= 0 && row < int(m_mainRows.size()) && m_mainRows[std::size_t(row)] == RunsOn::yes;
}

void SoftWraps::setRow(int row, RunsOn runsOn)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[std::size_t(row)] = runsOn;
    // Only the main screen's lines go into the scrollback.
    else if (row == -1 && !m_alternate && !m_scrollback.empty())
        m_scrollback.back().continues = runsOn == RunsOn::yes;
}

void SoftWraps::writtenAtEdge(Block block)
{
    if (m_resizing)
        return;
    // A character is one or two cells of one row.
    const int width = block.endColumn - block.startColumn;
    if (block.endRow == block.startRow + 1 && width <= 2) {
        if (block.startColumn == 0 && m_atMargin && m_atMargin->row == block.startRow - 1 &&
            m_atMargin->end + width > m_columns)
            setRow(m_atMargin->row, RunsOn::yes);
        // A wide character wraps when the one before it leaves the last
        // column alone. A character written over another at the start of a
        // row, or joined to one there, keeps the line whole.
        m_atMargin = block.endColumn >= m_columns - 1 ? std::optional(Margin{block.startRow, block.startColumn, block.endColumn})
                                                      : std::nullopt;
        return;
    }
    // A row erased whole neither goes on from the one above nor runs on into
    // the one below; erasing part of one leaves its line whole, blanks and
    // all. Erasing moves no cursor: text waiting to wrap still wraps after it.
    if (block.startColumn != 0 || block.endColumn < m_columns)
        return;
    for (int row = block.startRow; row < block.endRow; ++row) {
        setRow(row - 1, RunsOn::no);
        setRow(row, RunsOn::no);
    }
}

void SoftWraps::cursorMoved(int row, int column)
{
    // Waiting to wrap, the cursor stays in the last column, or on the first
    // of a wide character that fills the last two.
    if (m_atMargin && (row != m_atMargin->row ||
                       (column != std::min(m_atMargin->end, m_columns - 1) &&
                        (column != m_atMargin->start || m_atMargin->end < m_columns))))
        m_atMargin.reset();
}

void SoftWraps::moved(Block to, Block from)
{
    m_pushed = 0;
    const int height = std::min(from.endRow, int(m_rows.size())) - std::max(from.startRow, 0);
    if (m_resizing || from.startColumn != 0 || from.endColumn < m_columns || height <= 0 || to.startRow < 0 ||
        to.startRow + height > int(m_rows.size()))
        return;
    const auto source = m_rows.begin() + from.startRow;
    if (to.startRow < from.startRow)
        std::copy(source, source + height, m_rows.begin() + to.startRow);
    else
        std::copy_backward(source, source + height, m_rows.begin() + to.startRow + height);
    // Text waiting to wrap moves with its row, the top one's into the
    // scrollback.
    if (m_atMargin && m_atMargin->row >= std::min(to.startRow, from.startRow) &&
        m_atMargin->row < std::max(to.startRow, from.startRow) + height)
        m_atMargin->row += to.startRow - from.startRow;
    if (m_atMargin && m_atMargin->row < -1)
        m_atMargin.reset();
}

bool SoftWraps::pushed()
{
    const bool runsOn = m_pushed < int(m_rows.size()) && m_rows[std::size_t(m_pushed)] == RunsOn::yes;
    ++m_pushed;
    return runsOn;
}

void SoftWraps::resizing()
{
    m_resizing = true;
    m_atMargin.reset();
}

void SoftWraps::resized(int rows, int columns)
{
    m_resizing = false;
    m_rows.resize(std::size_t(rows), RunsOn::no);
    m_mainRows.resize(std::size_t(rows), RunsOn::no);
    m_columns = columns;
    m_pushed = 0;
}

void SoftWraps::laidOut(int columns, std::vector<bool> rows)
{
    m_resizing = false;
    m_rows.clear();
    for (const bool row : rows)
        m_rows.push_back(row ? RunsOn::yes : RunsOn::no);
    m_columns = columns;
    m_pushed = 0;
}

void SoftWraps::switchedScreen(ShownScreen shown)
{
    const bool alternate = shown == ShownScreen::alternate;
    if (std::exchange(m_alternate, alternate) == alternate)
        return;
    if (alternate) {
        m_mainRows = std::exchange(m_rows, std::vector<RunsOn>(m_rows.size(), RunsOn::no));
    } else {
        m_mainRows.resize(m_rows.size(), RunsOn::no);
        m_rows = std::exchange(m_mainRows, {});
    }
    m_atMargin.reset();
}
