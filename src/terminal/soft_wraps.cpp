#include "terminal/soft_wraps.h"

#include <algorithm>
#include <utility>

SoftWraps::SoftWraps(int rows, int columns, std::size_t scrollbackLimit)
    : m_columns(columns), m_scrollbackLimit(scrollbackLimit), m_rows(std::size_t(rows), false)
{
}

bool SoftWraps::runsOn(int line) const
{
    if (line >= 0)
        return line < int(m_rows.size()) && m_rows[std::size_t(line)];
    const int index = int(m_scrollback.size()) + line;
    return index >= 0 && m_scrollback[std::size_t(index)];
}

void SoftWraps::setRow(int row, bool runsOn)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[std::size_t(row)] = runsOn;
    else if (row == -1 && !m_scrollback.empty())
        m_scrollback.back() = runsOn;
}

void SoftWraps::written(Block block)
{
    if (m_resizing)
        return;
    // A character is one or two cells of one row.
    const bool character = block.endRow == block.startRow + 1 && block.endColumn - block.startColumn <= 2;
    if (character && block.startColumn == 0 && m_atMargin == block.startRow - 1) {
        setRow(block.startRow - 1, true);
        m_atMargin.reset();
        return;
    }
    // Written from its start, a row no longer goes on from the one above;
    // written to its end, it no longer runs on into the one below, until the
    // text wraps there.
    for (int row = block.startRow; row < block.endRow; ++row) {
        if (block.startColumn == 0)
            setRow(row - 1, false);
        if (block.endColumn >= m_columns)
            setRow(row, false);
    }
    // Erasing moves no cursor: text waiting to wrap still wraps. A wide
    // character wraps when the one before it leaves the last column alone.
    if (character)
        m_atMargin = block.endColumn >= m_columns - 1 ? std::optional(block.startRow) : std::nullopt;
}

void SoftWraps::cursorMoved(int row, int column)
{
    // Waiting to wrap, the cursor stays in the last column.
    if (m_atMargin && (row != *m_atMargin || column != m_columns - 1))
        m_atMargin.reset();
}

void SoftWraps::moved(Block to, Block from)
{
    m_pushed = 0;
    if (from.startColumn != 0 || from.endColumn < m_columns)
        return;
    const int by = to.startRow - from.startRow;
    std::vector<bool> rows = m_rows;
    for (int row = from.startRow; row < from.endRow; ++row)
        if (row + by >= 0 && row + by < int(rows.size()))
            rows[std::size_t(row + by)] = m_rows[std::size_t(row)];
    m_rows = std::move(rows);
    if (m_atMargin && *m_atMargin >= from.startRow && *m_atMargin < from.endRow)
        m_atMargin = *m_atMargin + by >= 0 ? std::optional(*m_atMargin + by) : std::nullopt;
}

void SoftWraps::pushed()
{
    const bool runsOn = m_pushed < int(m_rows.size()) && m_rows[std::size_t(m_pushed)];
    ++m_pushed;
    if (m_scrollbackLimit == 0)
        return;
    if (m_scrollback.size() == m_scrollbackLimit)
        m_scrollback.pop_front();
    m_scrollback.push_back(runsOn);
}

void SoftWraps::popped()
{
    if (m_scrollback.empty())
        return;
    m_popped.push_back(m_scrollback.back());
    m_scrollback.pop_back();
}

void SoftWraps::resizing()
{
    m_resizing = true;
}

void SoftWraps::resized(int rows, int columns)
{
    m_resizing = false;
    // Lines that went into the scrollback left the top; lines brought back
    // from it came in above, the newest lowest.
    std::vector<bool> resized(m_popped.rbegin(), m_popped.rend());
    resized.insert(resized.end(), m_rows.begin() + std::min<std::ptrdiff_t>(m_pushed, std::ssize(m_rows)), m_rows.end());
    resized.resize(std::size_t(rows), false);
    m_rows = std::move(resized);
    m_mainRows.resize(std::size_t(rows), false);
    m_popped.clear();
    m_pushed = 0;
    m_columns = columns;
    m_atMargin.reset();
}

void SoftWraps::switchedScreen(bool alternate)
{
    if (std::exchange(m_alternate, alternate) == alternate)
        return;
    if (alternate) {
        m_mainRows = std::exchange(m_rows, std::vector<bool>(m_rows.size(), false));
    } else {
        m_mainRows.resize(m_rows.size(), false);
        m_rows = std::exchange(m_mainRows, {});
    }
    m_atMargin.reset();
}
