#pragma once

#include "terminal/scrolled_line.h"

#include <cstddef>
#include <cstdint>
#include <deque>

// The lines that left the top of a terminal's main screen, the oldest first,
// up to a limit past which the oldest go.
class TerminalScrollback {
public:
    explicit TerminalScrollback(std::size_t limit) : m_limit(limit) {}

    std::deque<ScrolledLine>& lines() { return m_lines; }
    const std::deque<ScrolledLine>& lines() const { return m_lines; }
    std::size_t limit() const { return m_limit; }
    // How many lines ever left its far end.
    std::uint64_t dropped() const { return m_dropped; }

    // A line joins, the oldest going past the limit; with no room kept at
    // all it goes at once.
    void push(ScrolledLine line);
    // Lets the oldest lines go down to the limit, after lines joined whole.
    void cut();
    // Lets every line go, as a program asks to erase what scrolled away.
    void clear();

private:
    std::deque<ScrolledLine> m_lines;
    std::size_t m_limit;
    std::uint64_t m_dropped = 0;
};
