#pragma once

#include "terminal/scrolled_line.h"
#include "terminal/shown_screen.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// Which lines of a terminal run on into the next one because the text reached
// the margin, rather than ending in a line break, so that copying joins what
// the program wrote as one line and a resize lays it out again as one. The
// engine keeps no such mark; it is read off the engine's reports in their
// order: a character put at the start of a line right after one that left no
// room for it at the end of the line above, with the cursor moved by nothing
// in between, is the text wrapping. Rows are the engine's (0 at the top of the
// screen); lines as the screen numbers them (below 0 the scrollback, −1 the
// newest). The marks of scrolled lines are kept with the lines themselves.
class SoftWraps {
public:
    // A block of cells, the ends past the last row and column.
    struct Block {
        int startRow;
        int endRow;
        int startColumn;
        int endColumn;
    };

    // `scrollback` is the screen's, which lines leave the grid into.
    SoftWraps(int rows, int columns, std::deque<ScrolledLine>& scrollback);

    bool runsOn(int line) const;
    // Whether a row of the main screen runs on, while either screen shows.
    bool mainRunsOn(int row) const;

    // Cells were written: a character put, or cells erased.
    void written(Block block)
    {
        // Most characters land inside a row, where they only end a wait at
        // the margin; they come by the million.
        if (block.endRow == block.startRow + 1 && block.endColumn - block.startColumn <= 2 &&
            block.startColumn > 0 && block.endColumn < m_columns - 1) {
            m_atMargin.reset();
            return;
        }
        writtenAtEdge(block);
    }
    void cursorMoved(int row, int column);
    // Whole lines moved, as a scroll moves them.
    void moved(Block to, Block from);
    // The next line from the top goes into the scrollback, before the rows
    // move up: whether it runs on.
    bool pushed();
    // The grid changes size: what the engine reports until it is done writes
    // nothing.
    void resizing();
    // Rows cut or added at the bottom, both screens', as the engine resizes
    // the grid while the alternate screen is shown.
    void resized(int rows, int columns);
    // The main screen's lines were laid out again for the new size: whether
    // each row runs on.
    void laidOut(int columns, std::vector<bool> rows);
    void switchedScreen(ShownScreen shown);

private:
    // The last character put, when it ends a column or less short of the
    // margin: its row, its first column and the column past it.
    struct Margin {
        int row;
        int start;
        int end;
    };

    // A byte each, so that a scroll moves them with one copy.
    enum class RunsOn : std::uint8_t { no, yes };
    void setRow(int row, RunsOn runsOn);
    // A character at either end of a row, or cells erased.
    void writtenAtEdge(Block block);

    int m_columns;
    std::deque<ScrolledLine>& m_scrollback;
    // For each row of the screen shown: whether it runs on into the row below.
    std::vector<RunsOn> m_rows;
    // The main screen's rows while the alternate screen is shown.
    std::vector<RunsOn> m_mainRows;
    // Kept while the cursor waits there for the text to wrap.
    std::optional<Margin> m_atMargin;
    // Lines pushed since the rows last moved.
    int m_pushed = 0;
    bool m_resizing = false;
    bool m_alternate = false;
};
