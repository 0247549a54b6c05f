#include "terminal/terminal_scrollback.h"

#include <utility>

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

void TerminalScrollback::clear()
{
    m_dropped += m_lines.size();
    m_lines.clear();
}
