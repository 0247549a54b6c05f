#pragma once

#include "terminal/scrolled_line.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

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

    // Room for the row that takes the place of one about to join: a full
    // scrollback lets its oldest line go and lends its cells, so a long
    // stream of output reuses memory instead of asking for more.
    std::vector<PackedCell> room();
    // A line joins, the oldest going past the limit; with no room kept at
    // all it goes at once.
    void push(ScrolledLine line);
    // Lets the oldest lines go down to the limit, after lines joined whole.
    void cut();
    // Whether enough lines went since styles were last collected that a
    // collection may free some: a table all lines kept still use is not
    // searched again for every new style.
    bool collectable() const;
    void collected() { m_droppedAtCollection = m_dropped; }

private:
    std::deque<ScrolledLine> m_lines;
    std::size_t m_limit;
    std::uint64_t m_dropped = 0;
    std::optional<std::uint64_t> m_droppedAtCollection;
};
