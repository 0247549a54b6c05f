#pragma once

#include "editor/editor_buffer.h"
#include "editor/row_breaker.h"
#include "editor/wrap_rows.h"

#include <QFont>
#include <QList>

#include <optional>

// How the blocks of the editor's text fall into rows: one row per block, or
// with wrapping the rows each block breaks into at the view's width, and the
// width of the widest block for the horizontal scroller. It reads the text,
// never changes it.
class TextRows {
public:
    // One row of a block: its stretch of the text, where its layout starts.
    struct Row {
        qsizetype from = 0;
        qsizetype to = 0;
        bool last = true;
    };

    explicit TextRows(const EditorBuffer& buffer) : m_buffer(buffer) {}

    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps) { m_wraps = wraps; }
    // Whether the rows are broken, and at which width.
    bool isBroken() const { return m_breaker.has_value(); }
    bool isBrokenAt(double width) const { return m_breaker && m_breaker->width() == width; }
    // Breaks every block into rows at `width`.
    void breakAll(const QFont& font, double width);
    // Back to one row per block.
    void unbreak();
    // Breaks the rows of the blocks the last change touched again.
    void breakChanged();

    qsizetype rowCount(qsizetype block) const { return 1 + m_rows.extra(block); }
    // The rows beyond their first of all blocks before `block`, and of all.
    qsizetype extraRowsBefore(qsizetype block) const { return m_rows.before(block); }
    qsizetype extraRows() const { return m_rows.total(); }
    bool hasExtraRows(qsizetype block) const { return m_rows.extra(block) > 0; }
    // Where another line of text, such as a removed base line, breaks at the
    // same width.
    QList<qsizetype> rowBreaks(QStringView line) const;
    // Where the rows of a block start, within the block; just 0 for a block
    // of one row.
    QList<qsizetype> rowStarts(qsizetype block) const;
    // The row of a block that shows an offset, counted from 0.
    static qsizetype rowIndex(const QList<qsizetype>& starts, qsizetype inBlock);
    Row row(qsizetype block, const QList<qsizetype>& starts, qsizetype index) const;
    // The row of a block that shows an offset within the block.
    qsizetype rowOf(qsizetype block, qsizetype inBlock) const;

    // The width of the widest block in the font's widest character.
    double widestBlock() const { return m_widestBlock; }
    void measureWidest(const QFont& font);
    // Widens for the blocks the last change touched.
    void widenForChange(const QFont& font);

private:
    qsizetype extraRowsOf(qsizetype block) const;

    const EditorBuffer& m_buffer;
    bool m_wraps = false;
    // Present while wrapping, made for the width the rows were broken at.
    std::optional<RowBreaker> m_breaker;
    WrapRows m_rows;
    double m_widestBlock = 0;
};
