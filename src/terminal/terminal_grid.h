#pragma once

#include "terminal/scrolled_line.h"
#include "terminal/shown_screen.h"
#include "terminal/terminal_clusters.h"

#include <QByteArrayView>
#include <QString>

#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

// The cells of a terminal's two screens, written as the engine's state
// reports characters, erasures and scrolls, and the characters with marks
// that its cells and the scrollback's hold. Its rows are held apart, so a
// scroll of whole lines moves rows rather than every cell in them.
class TerminalGrid {
public:
    TerminalGrid(int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    bool alternate() const { return m_alternate; }
    bool reverse() const { return m_reverse; }

    // Rows and columns cut or added at the bottom and the right of both
    // screens; those added are blank in the pen.
    void resize(int rows, int columns);
    void switchScreen(ShownScreen shown)
    {
        m_alternate = shown == ShownScreen::alternate;
        m_plain = {};
    }
    // The whole screen shown in reverse video.
    void setReverse(bool reverse) { m_reverse = reverse; }
    // The styles characters and erased cells take from now on.
    void setPen(std::uint32_t written, std::uint32_t erased);
    // The pen changed: its styles are to be set again before it writes.
    void stalePen() { m_penSet = false; }
    bool penSet() const { return m_penSet; }

    // Whether the place is on the grid.
    bool put(const VTermGlyphInfo& glyph, VTermPos position)
    {
        // Nearly every glyph is one narrow character put on a narrow cell of
        // the row written last, by the million: that is one store.
        if (position.row == m_plain.row && glyph.width == 1 && glyph.chars[0] && !glyph.chars[1] &&
            !glyph.protected_cell && position.col >= 0 && position.col + 1 < m_columns) {
            PackedCell* cell = m_plain.cells + position.col;
            if (cell->width == 1 && cell[1].width != 0) {
                *cell = PackedCell{.character = char32_t(glyph.chars[0]), .style = m_written};
                return true;
            }
        }
        return putAny(glyph, position);
    }
    // Narrow characters of ASCII from the column on, as put() writes them
    // one by one, in one go, for as long as they land on the row written
    // last on narrow cells that no wide character covers the next of;
    // returns how many it wrote.
    qsizetype putRun(int row, int column, QByteArrayView ascii)
    {
        if (row != m_plain.row || column < 0 || column + ascii.size() >= m_columns)
            return 0;
        PackedCell* cells = m_plain.cells + column;
        qsizetype at = 0;
        for (; at < ascii.size() && cells[at].width == 1 && cells[at + 1].width != 0; ++at)
            cells[at] = PackedCell{.character = char32_t(static_cast<unsigned char>(ascii[at])), .style = m_written};
        return at;
    }
    enum class Erase { all, unprotected };
    void erase(VTermRect rect, Erase erase);
    // Cells moved, as a scroll moves them; rows spanning the grid move whole.
    void move(VTermRect to, VTermRect from);
    // Replaces a row with a line's cells, blanks past its end.
    void setRow(int row, const ScrolledLine& line);
    // Every cell of the screen shown in these styles.
    void restyle(std::uint32_t written, std::uint32_t erased);

    // A row of the screen shown, good until the grid next changes.
    const ScrolledLine& row(int row) const { return screen()[std::size_t(row)]; }
    // Each row of both screens.
    void visit(const std::function<void(const ScrolledLine&)>& visit) const;
    // The engine's marks of a row shown at twice the width, and at twice the
    // height, which go with the row as it moves.
    void setSize(int row, bool doubleWidth, ScrolledLine::Height height)
    {
        ScrolledLine& line = screen()[std::size_t(row)];
        line.doubleWidth = doubleWidth;
        line.height = height;
    }
    // Whether the row holds no character from the column on.
    bool blankFrom(int row, int column) const;
    // Marks past those the engine keeps on the cell's character, which go
    // with it as it moves and go when it is written over or erased.
    void addMarks(int row, int column, const QString& marks);
    const TerminalClusters& clusters() const { return m_clusters; }
    TerminalClusters& clusters() { return m_clusters; }

private:
    // A screen's rows in a ring, so a scroll of the whole screen moves where
    // it starts rather than its rows.
    struct RowRing {
        std::vector<ScrolledLine> rows;
        std::size_t top = 0;

        ScrolledLine& operator[](std::size_t row)
        {
            const std::size_t at = top + row;
            return rows[at < rows.size() ? at : at - rows.size()];
        }
        const ScrolledLine& operator[](std::size_t row) const { return const_cast<RowRing&>(*this)[row]; }
        // The rows from the top one on.
        std::vector<ScrolledLine>& inOrder()
        {
            std::rotate(rows.begin(), rows.begin() + std::ptrdiff_t(top), rows.end());
            top = 0;
            return rows;
        }
    };

    RowRing& screen() { return m_alternate ? m_alternateRows : m_mainRows; }
    const RowRing& screen() const { return m_alternate ? m_alternateRows : m_mainRows; }
    bool putAny(const VTermGlyphInfo& glyph, VTermPos position);
    PackedCell blank() const { return PackedCell{.style = m_erased}; }
    // Where a move or an erase ends at the column, a wide character it cut
    // in two: either half left alone is blanked, as xterm blanks it.
    void mendWide(ScrolledLine& row, int column);

    // The row of the screen shown that characters were last put on, while
    // it stays in place.
    struct PlainRow {
        int row = -1;
        PackedCell* cells = nullptr;
    };

    int m_rows;
    int m_columns;
    PlainRow m_plain;
    // The last marks added to a character with marks, and the cluster that
    // made, while no collection ran: a repeat adds the same to every copy.
    struct JoinedMarks {
        std::uint32_t from = 0;
        QString marks;
        std::uint32_t to = 0;
        std::uint64_t collections = 0;
    };
    JoinedMarks m_joined;
    RowRing m_mainRows;
    RowRing m_alternateRows;
    bool m_alternate = false;
    bool m_reverse = false;
    std::uint32_t m_written = 0;
    std::uint32_t m_erased = 0;
    TerminalClusters m_clusters;
    bool m_penSet = false;
};
