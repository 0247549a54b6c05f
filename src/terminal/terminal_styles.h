#pragma once

#include "terminal/terminal_cell.h"
#include "terminal/terminal_table.h"

#include <vterm.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// How a style is found in the table of them.
struct StyleHash {
    std::size_t operator()(const TerminalStyle& style) const;
};

// The styles the cells of one terminal are drawn in, each kept once and shared
// by index, and the pen the engine writes in, made an index once per change
// rather than once per character.
class TerminalStyles {
public:
    // A style's index is 24 bits wide, more than the cells of a screen and
    // its scrollback can use at once.
    static constexpr std::uint32_t limit = 1 << 24;
    // The styles of what the pen writes and of what it erases.
    struct Pen {
        std::uint32_t written = 0;
        std::uint32_t erased = 0;
    };
    using Used = TerminalTable<TerminalStyle, StyleHash>::Used;

    // Colours are told as the state's palette has them.
    explicit TerminalStyles(VTermState* state);

    const TerminalStyle& at(std::uint32_t index) const { return m_styles.at(index); }
    // The style's index, the default style's (0) when the table is full.
    std::uint32_t index(const TerminalStyle& style) { return m_styles.index(style); }
    // How a cell of the engine's is drawn: an erased one takes only its
    // background.
    TerminalStyle of(const VTermScreenCell& cell) const;
    // Whether enough styles came since the last collection that the cells
    // are to be gone over for those none uses any more.
    bool collectionDue() const { return m_styles.collectionDue(); }
    // Flags for every style, to be set for those in use.
    Used unused() const { return m_styles.unused(); }
    // Frees every style whose flag is clear; the pen is made again.
    void collect(const Used& used);

    void setPen(VTermAttr attribute, const VTermValue& value);
    // The pen made indices, once for each change.
    Pen pen();

private:
    VTermState* m_state;
    TerminalTable<TerminalStyle, StyleHash> m_styles;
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
