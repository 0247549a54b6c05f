#include "editor/text_geometry.h"

#include "editor/diff_blocks.h"
#include "editor/diff_editor_style.h"
#include "editor/editor_buffer.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace {

// Rows this long are counted rather than laid out where they can be.
constexpr qsizetype countedRowLength = 4096;
// The units laid out on each side of what is in sight of a counted row.
constexpr qsizetype shownMargin = 8;

bool isPrintableAscii(QStringView text)
{
    return std::ranges::all_of(text, [](QChar unit) { return unit.unicode() >= 0x20 && unit.unicode() < 0x7F; });
}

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

bool TextGeometry::composesIn(const TextRows::Row& row) const
{
    const qsizetype caret = m_sources.buffer.selection().position;
    return !m_sources.preedit.isEmpty() && caret >= row.from && caret <= row.to;
}

std::optional<double> TextGeometry::cellWidth(QStringView row) const
{
    if (row.size() < countedRowLength || !QFontInfo(m_sources.style.font).fixedPitch() || !isPrintableAscii(row))
        return std::nullopt;
    const double cell = m_rowLayouts.layout({QStringLiteral("x"), m_sources.style.font})->lineAt(0).cursorToX(1);
    return cell > 0 ? std::optional(cell) : std::nullopt;
}

std::optional<double> TextGeometry::cellWidth(qsizetype block, const TextRows::Row& row) const
{
    const EditorBuffer& buffer = m_sources.buffer;
    const qsizetype start = buffer.blockStart(block);
    return composesIn(row) ? std::nullopt
                           : cellWidth(buffer.blockText(block).sliced(row.from - start, row.to - row.from));
}

TextGeometry::Shown TextGeometry::shownPart(QStringView row, double left, double right) const
{
    const std::optional<double> cell = cellWidth(row);
    if (!cell)
        return {0, row.size(), 0};
    const auto unitAt = [&](double x) { return qsizetype(std::floor((x - textLeft()) / *cell)); };
    const qsizetype from = std::clamp<qsizetype>(unitAt(left) - shownMargin, 0, row.size());
    const qsizetype to = std::clamp<qsizetype>(unitAt(right) + shownMargin, from, row.size());
    return {from, to, double(from) * *cell};
}

double TextGeometry::xOfOffset(qsizetype offset) const
{
    const EditorBuffer& buffer = m_sources.buffer;
    const TextRows& rows = m_sources.rows;
    const qsizetype block = buffer.blockAt(offset);
    const QList<qsizetype> starts = rows.rowStarts(block);
    const TextRows::Row stretch =
        rows.row(block, starts, TextRows::rowIndex(starts, offset - buffer.blockStart(block)));
    if (const std::optional<double> cell = cellWidth(block, stretch))
        return textLeft() + double(offset - stretch.from) * *cell;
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
    const qsizetype length = stretch.to - stretch.from;
    // Counted rows are never broken, so the offset after their last unit is theirs.
    if (const std::optional<double> cell = cellWidth(block, stretch))
        return stretch.from + std::clamp<qsizetype>(qRound64((x - textLeft()) / *cell), 0, length);
    const auto layout = rowLayout(block, stretch, {});
    int cursor =
        std::clamp(layout->lineAt(0).xToCursor(x - textLeft(), QTextLine::CursorBetweenCharacters), 0, int(length));
    if (!stretch.last && cursor == length)
        cursor = layout->previousCursorPosition(int(length));
    return stretch.from + cursor;
}
