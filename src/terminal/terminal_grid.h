#pragma once

#include <QString>

#include <vterm.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// The cells of a terminal's two screens, written as the engine's state
// reports characters, erasures and scrolls. Its rows are held apart, so a
// scroll of whole lines moves rows rather than every cell in them, and a line
// leaving the top is read as it stands.
class TerminalGrid {
public:
    // The engine marks the column that a wide character to its left covers
    // with this in place of a character.
    static constexpr std::uint32_t coveredColumn = 0xFFFFFFFF;

    // A cell as it is kept: its width and the screen's reverse video are
    // worked out as it is read.
    struct Cell {
        VTermScreenCell shown{};
        // Written under selective-erase protection.
        bool guarded = false;
    };

    TerminalGrid(int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    bool alternate() const { return m_alternate; }

    // Rows and columns cut or added at the bottom and the right of both
    // screens; those added are blank in the pen.
    void resize(int rows, int columns);
    void switchScreen(bool alternate) { m_alternate = alternate; }
    // The whole screen shown in reverse video.
    void setReverse(bool reverse) { m_reverse = reverse; }
    void setPen(VTermAttr attribute, const VTermValue& value);

    // Whether the place is on the grid.
    bool put(const VTermGlyphInfo& glyph, VTermPos position);
    enum class Erase { all, unprotected };
    void erase(VTermRect rect, Erase erase);
    // Cells moved, as a scroll moves them; rows spanning the grid move whole.
    void move(VTermRect to, VTermRect from);
    // Replaces a row with `columns()` cells.
    void setRow(int row, const VTermScreenCell* cells);
    // Every cell of the screen shown in these colours and no attributes.
    void resetPens(const VTermColor& foreground, const VTermColor& background);

    // A cell as it is shown: two columns wide when the next is covered by it.
    VTermScreenCell cell(int row, int column) const;
    // A row's cells as they are kept, good until the grid next changes:
    // lines leave the top at the rate a program writes them, and are read
    // where they stand.
    std::span<const Cell> storedRow(int row) const { return screen()[std::size_t(row)]; }
    // Whether the row holds no character from the column on.
    bool blankFrom(int row, int column) const;
    // Marks on a cell past those the engine keeps in it, which go with the
    // cell as it moves and go when it is written over or erased.
    QString moreMarks(int row, int column) const;
    void addMarks(int row, int column, const QString& marks);

private:
    using Row = std::vector<Cell>;
    // A row's marks past the engine's, by column; a screen that never had
    // any keeps no rows of them, and its scrolls move none.
    using RowMarks = std::vector<std::pair<int, QString>>;

    std::vector<Row>& screen() { return m_alternate ? m_alternateRows : m_mainRows; }
    std::vector<RowMarks>& marks() { return m_alternate ? m_alternateMarks : m_mainMarks; }
    // Drops the marks of the row's columns from `first` up to `end`.
    void dropMarks(int row, int first, int end);
    const std::vector<Row>& screen() const { return m_alternate ? m_alternateRows : m_mainRows; }
    Cell blank() const;
    // Where a move or an erase ends at the column, a wide character it cut
    // in two: either half left alone is blanked, as xterm blanks it.
    void mendWide(int row, int column);
    VTermScreenCell shownAt(const Row& cells, int column) const;

    int m_rows;
    int m_columns;
    std::vector<Row> m_mainRows;
    std::vector<Row> m_alternateRows;
    std::vector<RowMarks> m_mainMarks;
    std::vector<RowMarks> m_alternateMarks;
    bool m_alternate = false;
    bool m_reverse = false;
    // What a character is written in; its characters are none.
    VTermScreenCell m_pen{};
};
