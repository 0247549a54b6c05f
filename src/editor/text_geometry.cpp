#include "editor/text_geometry.h"

#include "editor/diff_blocks.h"
#include "editor/diff_editor_style.h"
#include "editor/editor_buffer.h"

#include <algorithm>
#include <cmath>

namespace {

// An input method's composition, shown at a position of the line.
struct Composition {
    int position = -1;
    QString text;
};

// The stretch `from` to `to` of a line laid out as one unwrapped line, the
// formats of the whole line cut to it; a wrapped line is laid out row by
// row this way, so rows break exactly where the editor's geometry says.
std::shared_ptr<const QTextLayout> layOutLine(RowLayouts& layouts, QStringView text, qsizetype from, qsizetype to,
                                              const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                                              const Composition& composition = {})
{
    QList<QTextLayout::FormatRange> cut;
    cut.reserve(formats.size());
    for (const QTextLayout::FormatRange& range : formats) {
        const qsizetype start = std::max<qsizetype>(range.start, from);
        const qsizetype end = std::min<qsizetype>(range.start + range.length, to);
        if (end > start)
            cut.append({int(start - from), int(end - start), range.format});
    }
    return layouts.layout(
        {text.sliced(from, to - from).toString(), font, std::move(cut), composition.position, composition.text});
}

} // namespace

double TextGeometry::textLeft()
{
    return DiffBlocks::textInset + padding;
}

std::shared_ptr<const QTextLayout> TextGeometry::blockLayout(qsizetype block) const
{
    const EditorBuffer& buffer = m_sources.buffer;
    return rowLayout(block, {buffer.blockStart(block), buffer.blockEnd(block), true}, {});
}

std::shared_ptr<const QTextLayout> TextGeometry::rowLayout(qsizetype block, TextRows::Row row,
                                                           const QList<QTextLayout::FormatRange>& formats) const
{
    const EditorBuffer& buffer = m_sources.buffer;
    const qsizetype start = buffer.blockStart(block);
    const qsizetype caret = buffer.selection().position;
    const QString& preedit = m_sources.preedit;
    Composition composition;
    if (!preedit.isEmpty() && caret >= row.from && (caret < row.to || (row.last && caret == row.to)))
        composition = {int(caret - row.from), preedit};
    return layOutLine(m_rowLayouts, buffer.blockText(block), row.from - start, row.to - start, m_sources.style.font,
                      formats, composition);
}

std::shared_ptr<const QTextLayout> TextGeometry::lineLayout(QStringView text, qsizetype from, qsizetype to,
                                                            const QList<QTextLayout::FormatRange>& formats) const
{
    return layOutLine(m_rowLayouts, text, from, to, m_sources.style.font, formats);
}

double TextGeometry::xOfOffset(qsizetype offset) const
{
    const EditorBuffer& buffer = m_sources.buffer;
    const TextRows& rows = m_sources.rows;
    const qsizetype block = buffer.blockAt(offset);
    const QList<qsizetype> starts = rows.rowStarts(block);
    const TextRows::Row stretch =
        rows.row(block, starts, TextRows::rowIndex(starts, offset - buffer.blockStart(block)));
    return textLeft() + rowLayout(block, stretch, {})->lineAt(0).cursorToX(int(offset - stretch.from));
}

double TextGeometry::topOfOffset(qsizetype offset) const
{
    const EditorBuffer& buffer = m_sources.buffer;
    const qsizetype block = buffer.blockAt(offset);
    const qsizetype index = m_sources.rows.rowOf(block, offset - buffer.blockStart(block));
    return m_sources.blocks.blockTop(block) + double(index) * m_sources.style.lineHeight;
}

qsizetype TextGeometry::offsetAt(QPointF point) const
{
    const DiffBlocks& blocks = m_sources.blocks;
    const qsizetype block = blocks.blockAtY(point.y());
    const double row = std::floor((point.y() - blocks.blockTop(block)) / m_sources.style.lineHeight);
    return offsetInRow(block, std::clamp<qsizetype>(qsizetype(row), 0, m_sources.rows.rowCount(block) - 1), point.x());
}

// A point past the end of a row that is not the block's last stays before
// the row's last character: the offset after it starts the next row.
qsizetype TextGeometry::offsetInRow(qsizetype block, qsizetype index, double x) const
{
    const TextRows& rows = m_sources.rows;
    const QList<qsizetype> starts = rows.rowStarts(block);
    const TextRows::Row stretch = rows.row(block, starts, std::min(index, starts.size() - 1));
    const auto layout = rowLayout(block, stretch, {});
    const int length = int(stretch.to - stretch.from);
    int cursor = std::clamp(layout->lineAt(0).xToCursor(x - textLeft(), QTextLine::CursorBetweenCharacters), 0, length);
    if (!stretch.last && cursor == length)
        cursor = layout->previousCursorPosition(length);
    return stretch.from + cursor;
}
