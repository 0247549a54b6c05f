#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// Which lines of a terminal run on into the next one because the text reached
// the margin, rather than ending in a line break, so that copying joins what
// the program wrote as one line. The engine keeps no such mark; it is read
// off the engine's reports in their order: a character put at the start of a
// line right after one at the end of the line above, with the cursor moved
// by nothing in between, is the text wrapping. Rows are the engine's (0 at
// the top of the screen); lines as the screen numbers them (below 0 the
// scrollback, −1 the newest).
class SoftWraps {
public:
    // A block of cells, the ends past the last row and column.
    struct Block {
        int startRow;
        int endRow;
        int startColumn;
        int endColumn;
    };

    SoftWraps(int rows, int columns, std::size_t scrollbackLimit);

    bool runsOn(int line) const;

    // Cells were written: a character put, or cells erased.
    void written(Block block);
    void cursorMoved(int row, int column);
    // Whole lines moved, as a scroll moves them.
    void moved(Block to, Block from);
    // The next line from the top went into the scrollback, before the rows
    // moved up.
    void pushed();
    // The newest line of the scrollback came back above the screen.
    void popped();
    // The grid changes size: what the engine redraws for it writes nothing.
    void resizing();
    void resized(int rows, int columns);
    void switchedScreen(bool alternate);

private:
    void setRow(int row, bool runsOn);

    int m_columns;
    std::size_t m_scrollbackLimit;
    // For each row of the screen shown: whether it runs on into the row below.
    std::vector<bool> m_rows;
    // The main screen's rows while the alternate screen is shown.
    std::vector<bool> m_mainRows;
    std::deque<bool> m_scrollback;
    // The row whose last column was just written, while the cursor waits there
    // to wrap.
    std::optional<int> m_atMargin;
    // Lines pushed since the rows last moved, and lines popped back.
    int m_pushed = 0;
    std::vector<bool> m_popped;
    bool m_resizing = false;
    bool m_alternate = false;
};
