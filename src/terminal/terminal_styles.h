#pragma once

#include "terminal/terminal_cell.h"

#include <vterm.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// The styles the cells of one terminal are drawn in, each kept once and shared
// by index, and the pen the engine writes in, made an index once per change
// rather than once per character.
class TerminalStyles {
public:
    // A style's index is 16 bits wide.
    static constexpr std::size_t limit = 0x10000;
    // The styles of what the pen writes and of what it erases.
    struct Pen {
        std::uint16_t written = 0;
        std::uint16_t erased = 0;
    };

    // Colours are told as the state's palette has them.
    explicit TerminalStyles(VTermState* state);

    const TerminalStyle& at(std::uint16_t index) const { return m_styles[index]; }
    // The style's index, the default style's (0) when the table is full.
    std::uint16_t index(const TerminalStyle& style);
    // How a cell of the engine's is drawn: an erased one takes only its
    // background.
    TerminalStyle of(const VTermScreenCell& cell) const;
    // Styles the table can still take.
    std::size_t room() const { return m_free.size() + (limit - m_styles.size()); }
    // Styles asked for that found no room since the last collection.
    int misses() const { return m_misses; }
    // Frees every style but those `visit` hands to the function it is given.
    void collect(const std::function<void(const std::function<void(std::uint16_t)>&)>& visit);

    void setPen(VTermAttr attribute, const VTermValue& value);
    // The pen made indices, once for each change.
    Pen pen();

private:
    struct Hash {
        std::size_t operator()(const TerminalStyle& style) const;
    };

    VTermState* m_state;
    std::vector<TerminalStyle> m_styles;
    std::unordered_map<TerminalStyle, std::uint16_t, Hash> m_index;
    // Runs of one style are the rule; the last answer serves most asks.
    std::size_t m_last = 0;
    std::vector<std::uint16_t> m_free;
    int m_misses = 0;
    // What a character is written in; its characters are none.
    VTermScreenCell m_pen{};
    std::optional<Pen> m_penStyles;
    // The pens written in lately, with their styles: a program goes back
    // and forth between a few, and each change would ask the index twice.
    struct KnownPen {
        VTermScreenCellAttrs attrs;
        VTermColor foreground;
        VTermColor background;
        Pen styles;
    };
    static constexpr std::size_t knownPens = 8;
    std::array<KnownPen, knownPens> m_known{};
    std::size_t m_knownCount = 0;
    std::size_t m_nextKnown = 0;
};
