#include "terminal/terminal_scrollback.h"

#include <utility>

namespace {

// Styles are collected again only after this many lines left the scrollback
// since the last time.
constexpr std::uint64_t scrollbackCollectionLines = 1024;

} // namespace

std::vector<PackedCell> TerminalScrollback::room()
{
    if (m_lines.size() < m_limit || m_lines.empty())
        return {};
    std::vector<PackedCell> cells = std::move(m_lines.front().cells);
    m_lines.pop_front();
    ++m_dropped;
    return cells;
}

void TerminalScrollback::push(ScrolledLine line)
{
    if (m_limit == 0) {
        ++m_dropped;
        return;
    }
    m_lines.push_back(std::move(line));
    cut();
}

void TerminalScrollback::cut()
{
    while (m_lines.size() > m_limit) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

bool TerminalScrollback::collectable() const
{
    return !m_droppedAtCollection || m_dropped - *m_droppedAtCollection >= scrollbackCollectionLines;
}
