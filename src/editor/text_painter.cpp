#include "editor/text_painter.h"

#include "editor/diff_blocks.h"
#include "editor/diff_editor_style.h"
#include "editor/editor_buffer.h"
#include "editor/editor_marks.h"
#include "editor/syntax_colours.h"
#include "editor/text_geometry.h"
#include "text/conflict_region.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QTextCharFormat foreground(const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

QTextCharFormat emphasis(const QColor& ground, const QColor& ink)
{
    QTextCharFormat format;
    format.setBackground(ground);
    format.setForeground(ink);
    return format;
}

// The colours of the tokens that reach into `within`, of a line `length` long.
QList<QTextLayout::FormatRange> tokenFormats(const QList<Syntax::Token>& tokens, qsizetype length, TextRange within,
                                             const DiffEditorStyle& style)
{
    QList<QTextLayout::FormatRange> formats;
    for (const Syntax::Token& token : tokens)
        if (token.range.end() <= length && token.range.end() > within.location && token.range.location < within.end())
            formats.append(
                {int(token.range.location), int(token.range.length), foreground(style.syntaxColor(token.kind))});
    return formats;
}

// The changed part of a line, where the diff marks one that lies within it.
void appendEmphasis(QList<QTextLayout::FormatRange>& formats, const QHash<qint64, TextRange>& emphases, qsizetype line,
                    qsizetype length, const QColor& ground, const QColor& ink)
{
    if (const auto found = emphases.constFind(line);
        found != emphases.cend() && found->length > 0 && found->end() <= length)
        formats.append({int(found->location), int(found->length), emphasis(ground, ink)});
}

} // namespace

void TextPainter::paint(QPainter& painter, const QRectF& dirty, const Shown& shown) const
{
    paintRemovedBlocks(painter, dirty);
    paintConflicts(painter, dirty);
    paintBlocks(painter, dirty, shown);
    m_sources.geometry.paintEnded();
}

QList<QTextLayout::FormatRange> TextPainter::blockFormats(qsizetype block, TextRange within) const
{
    const DiffEditorStyle& style = m_sources.style;
    const EditorBuffer& buffer = m_sources.buffer;
    const QStringView text = buffer.blockText(block);
    QList<QTextLayout::FormatRange> formats =
        tokenFormats(m_sources.layers.colours.workingBlockTokens(block), text.size(), within, style);
    if (block < buffer.lineCount())
        appendEmphasis(formats, m_sources.layers.diff.addedEmphasis, block, text.size(), style.addedEmphasis,
                       style.ink);
    const EditorBuffer::Selection selection = buffer.selection();
    const qsizetype start = buffer.blockStart(block);
    if (!selection.isEmpty()) {
        const qsizetype from = std::max(selection.start(), start) - start;
        const qsizetype to = std::min(selection.end(), start + text.size()) - start;
        if (to > from) {
            QTextCharFormat chosen;
            QColor ground = style.accent;
            ground.setAlphaF(0.3f);
            chosen.setBackground(ground);
            formats.append({int(from), int(to - from), chosen});
        }
    }
    return formats;
}

void TextPainter::paintRemovedLine(QPainter& painter, qsizetype baseLine, double top, const QRectF& dirty) const
{
    const DiffEditorStyle& style = m_sources.style;
    const QStringView text = m_sources.layers.base.lines().at(baseLine);
    QList<qsizetype> starts{0};
    starts.append(m_sources.rows.rowBreaks(text));
    // Only the colours of what is in sight of a long line.
    const TextGeometry::Shown inSight = starts.size() == 1
                                            ? m_sources.geometry.shownPart(text, dirty.left(), dirty.right())
                                            : TextGeometry::Shown{0, text.size(), 0};
    QList<QTextLayout::FormatRange> formats =
        tokenFormats(m_sources.layers.colours.baseLineTokens(baseLine), text.size(),
                     {inSight.from, inSight.to - inSight.from}, style);
    appendEmphasis(formats, m_sources.layers.diff.removedEmphasis, baseLine, text.size(), style.removedEmphasis,
                   style.ink);
    for (qsizetype index = 0; index < starts.size(); ++index) {
        const double rowTop = top + double(index) * style.lineHeight;
        if (rowTop + style.lineHeight < dirty.top() || rowTop > dirty.bottom())
            continue;
        const qsizetype from = starts.at(index);
        const qsizetype to = index + 1 < starts.size() ? starts.at(index + 1) : text.size();
        // A long line is laid out only where it is in sight, shifted there.
        const TextGeometry::Shown part = starts.size() == 1 ? inSight
                                                            : m_sources.geometry.shownPart(text.sliced(from, to - from),
                                                                                           dirty.left(), dirty.right());
        const auto layout = m_sources.geometry.lineLayout(text, from + part.from, from + part.to, formats);
        const double lift = style.lineHeight - layout->lineAt(0).height();
        layout->draw(&painter, {TextGeometry::textLeft() + part.shift, rowTop + lift});
    }
}

void TextPainter::paintRemovedBlocks(QPainter& painter, const QRectF& dirty) const
{
    const DiffEditorStyle& style = m_sources.style;
    const QList<HunkFrame>& frames = m_sources.blocks.hunkFrames();
    const QList<LineHunk>& hunks = m_sources.layers.diff.hunks;
    const double left = dirty.left();
    const double width = dirty.width();
    painter.setPen(style.ink);
    for (qsizetype index = 0; index < hunks.size() && index < frames.size(); ++index) {
        const LineHunk& hunk = hunks.at(index);
        const HunkFrame& frame = frames.at(index);
        if (dirty.top() > frame.bottom || dirty.bottom() < frame.top)
            continue;
        if (hunk.oldCount > 0) {
            painter.fillRect(QRectF(left, frame.top, width, frame.removedTops.last() - frame.top), style.removedRow);
            for (qsizetype line = 0; line < hunk.oldCount; ++line) {
                const double top = frame.removedTops.at(line);
                const double bottom = frame.removedTops.at(line + 1);
                if (bottom < dirty.top() || top > dirty.bottom())
                    continue;
                paintRemovedLine(painter, hunk.oldStart + line, top, dirty);
            }
        }
        if (hunk.newCount >= 1)
            painter.fillRect(QRectF(left, frame.addedTop, width, frame.bottom - frame.addedTop), style.addedRow);
    }
}

std::optional<std::pair<double, double>> TextPainter::spanInRow(const QTextLayout& layout, TextRows::Row row,
                                                                TextRange range) const
{
    const qsizetype from = std::max(range.location, row.from);
    const qsizetype to = std::min(range.end(), row.to);
    // An empty range is a place of its own, as a reveal of an empty line
    // has; where a row breaks it belongs to the later row.
    if (to < from || (to == from && (range.length > 0 || (to == row.to && !row.last))))
        return std::nullopt;
    const QTextLine line = layout.lineAt(0);
    const double left = TextGeometry::textLeft();
    return std::pair{left + line.cursorToX(int(from - row.from)), left + line.cursorToX(int(to - row.from))};
}

// Bands over each merge-conflict region: the markers, the current side in
// green, the ancestor's lines and the separator in the gutter's ground, the
// incoming side in blue.
void TextPainter::paintConflicts(QPainter& painter, const QRectF& dirty) const
{
    const DiffEditorStyle& style = m_sources.style;
    const DiffBlocks& blocks = m_sources.blocks;
    auto band = [&](qsizetype first, qsizetype last, const QColor& colour) {
        if (first > last)
            return;
        const double top = blocks.lineTop(first);
        painter.fillRect(QRectF(dirty.left(), top, dirty.width(), blocks.lineBottom(last) - top), colour);
    };
    for (const ConflictRegion& region : m_sources.layers.conflicts) {
        if (dirty.top() > blocks.lineBottom(region.end) || dirty.bottom() < blocks.lineTop(region.start))
            continue;
        band(region.start, region.start, style.conflictCurrentMarker);
        band(region.start + 1, region.ancestorMarker.value_or(region.separator) - 1, style.conflictCurrent);
        if (region.ancestorMarker)
            band(*region.ancestorMarker, region.separator - 1, style.gutterBackground);
        band(region.separator, region.separator, style.gutterBackground);
        band(region.separator + 1, region.end - 1, style.conflictIncoming);
        band(region.end, region.end, style.conflictIncomingMarker);
    }
}

TextRange TextPainter::shownOf(const QTextLayout& layout, TextRows::Row row, const QRectF& dirty)
{
    const TextRange whole{row.from, row.to - row.from};
    const QTextLine line = layout.lineAt(0);
    const double left = TextGeometry::textLeft();
    if (left + line.naturalTextWidth() <= dirty.right() && left >= dirty.left())
        return whole;
    // Right-to-left runs place characters out of their order.
    constexpr std::array rightToLeft{QChar::DirR, QChar::DirAL, QChar::DirRLE, QChar::DirRLO, QChar::DirRLI};
    const bool leftToRight = std::ranges::none_of(layout.text(), [&](QChar character) {
        return std::ranges::find(rightToLeft, character.direction()) != rightToLeft.end();
    });
    if (!leftToRight)
        return whole;
    const qsizetype from =
        std::max<qsizetype>(line.xToCursor(dirty.left() - left, QTextLine::CursorOnCharacter) - 1, 0);
    const qsizetype to = std::min<qsizetype>(line.xToCursor(dirty.right() - left) + 1, whole.length);
    return {row.from + from, std::max<qsizetype>(to - from, 0)};
}

// Rounded marks behind the text: the flash of a reveal, the find bar's
// matches, the other places of the word at the caret and the bracket pair
// beside it.
void TextPainter::paintMarks(QPainter& painter, const QTextLayout& layout, TextRows::Row row, TextRange shown,
                             double top, const std::optional<TextRange>& flash) const
{
    const DiffEditorStyle& style = m_sources.style;
    const EditorMarks& marks = m_sources.layers.marks;
    const qsizetype start = shown.location;
    const qsizetype end = shown.end();
    auto mark = [&](TextRange range, double grow, double inset, const QColor& colour) {
        if (const auto span = spanInRow(layout, row, range)) {
            QPainterPath path;
            path.addRoundedRect(QRectF(span->first - grow, top + inset, span->second - span->first + 2 * grow,
                                       style.lineHeight - 2 * inset),
                                3, 3);
            painter.fillPath(path, colour);
        }
    };
    if (flash)
        mark(*flash, 2, 1, style.occurrence);
    // Both lists are in text order: only the ranges that reach this row.
    auto inBlock = [&](const QList<TextRange>& ranges, const QColor& colour) {
        auto from = std::lower_bound(ranges.cbegin(), ranges.cend(), start,
                                     [](const TextRange& range, qsizetype at) { return range.end() <= at; });
        for (; from != ranges.cend() && from->location < end; ++from)
            mark(*from, 1, 2, colour);
    };
    inBlock(marks.findMatches(), style.found);
    inBlock(marks.occurrences(), style.occurrence);
    inBlock(marks.bracketPair(), style.bracket);
    inBlock(m_sources.placeholders(), style.occurrence);
}

// A thick dotted line under each issue's stretch, in the order given, so
// errors lie over warnings.
void TextPainter::paintUnderlines(QPainter& painter, const QTextLayout& layout, TextRows::Row row, TextRange shown,
                                  double top) const
{
    const DiffEditorStyle& style = m_sources.style;
    const double y = top + style.lineHeight - 1.5;
    const QList<EditorMarks::Underline>& underlines = m_sources.layers.marks.underlines();
    const auto errors = std::ranges::partition_point(underlines, [](const EditorMarks::Underline& underline) {
        return underline.severity == SyntaxIssue::Severity::warning;
    });
    for (const auto& [from, to] : {std::pair(underlines.cbegin(), errors), std::pair(errors, underlines.cend())}) {
        auto underline =
            std::lower_bound(from, to, shown.location,
                             [](const EditorMarks::Underline& each, qsizetype at) { return each.range.end() < at; });
        for (; underline != to && underline->range.location <= shown.end(); ++underline) {
            if (const auto span = spanInRow(layout, row, underline->range)) {
                QPen pen(underline->severity == SyntaxIssue::Severity::error ? style.error : style.warning, 2,
                         Qt::DotLine, Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(QPointF(span->first, y), QPointF(span->second, y));
            }
        }
    }
    painter.setPen(style.ink);
}

void TextPainter::paintBlocks(QPainter& painter, const QRectF& dirty, const Shown& shown) const
{
    const DiffEditorStyle& style = m_sources.style;
    const EditorBuffer& buffer = m_sources.buffer;
    const DiffBlocks& blocks = m_sources.blocks;
    const TextRows& rows = m_sources.rows;
    const qsizetype first = blocks.blockAtY(dirty.top());
    const qsizetype last = blocks.blockAtY(dirty.bottom());
    const qsizetype caret = buffer.selection().position;
    const qsizetype caretBlock = buffer.blockAt(caret);
    painter.setPen(style.ink);
    for (qsizetype block = first; block <= last && block < buffer.blockCount(); ++block) {
        const double blockTop = blocks.blockTop(block);
        const QList<qsizetype> starts = rows.rowStarts(block);
        const qsizetype start = buffer.blockStart(block);
        // A long row is laid out only where it is in sight, shifted there.
        const auto partInSight = [&](const TextRows::Row& stretch) {
            return m_sources.geometry.composesIn(stretch)
                       ? TextGeometry::Shown{0, stretch.to - stretch.from, 0}
                       : m_sources.geometry.shownPart(
                             buffer.blockText(block).sliced(stretch.from - start, stretch.to - stretch.from),
                             dirty.left(), dirty.right());
        };
        // Only the colours of what is in sight of a block of one long row.
        const TextGeometry::Shown inSight = starts.size() == 1
                                                ? partInSight(rows.row(block, starts, 0))
                                                : TextGeometry::Shown{0, buffer.blockText(block).size(), 0};
        const QList<QTextLayout::FormatRange> formats = blockFormats(block, {inSight.from, inSight.to - inSight.from});
        const qsizetype caretRow =
            block == caretBlock ? TextRows::rowIndex(starts, caret - buffer.blockStart(block)) : qsizetype(-1);
        // Only the rows in the dirty stretch of a long wrapped line.
        const qsizetype firstRow = std::clamp<qsizetype>(
            qsizetype(std::floor((dirty.top() - blockTop) / style.lineHeight)), 0, starts.size() - 1);
        for (qsizetype index = firstRow; index < starts.size(); ++index) {
            const double top = blockTop + double(index) * style.lineHeight;
            if (top > dirty.bottom())
                break;
            const TextRows::Row stretch = rows.row(block, starts, index);
            const TextGeometry::Shown shownUnits = starts.size() == 1 ? inSight : partInSight(stretch);
            const TextRows::Row part{stretch.from + shownUnits.from, stretch.from + shownUnits.to,
                                     stretch.last && shownUnits.to == stretch.to - stretch.from};
            const double shift = shownUnits.shift;
            painter.translate(shift, 0);
            const auto layout = m_sources.geometry.rowLayout(block, part, formats);
            const double lift = style.lineHeight - layout->lineAt(0).height();
            // The painter stands shifted to the part, so the dirty stretch moves the other way.
            const TextRange marked = shownOf(*layout, part, dirty.translated(-shift, 0));
            paintMarks(painter, *layout, part, marked, top, shown.flash);
            layout->draw(&painter, {TextGeometry::textLeft(), top + lift});
            paintUnderlines(painter, *layout, part, marked, top);
            if (index == caretRow && shown.caret && caret >= part.from && caret <= part.to) {
                const int cursor = int(caret - part.from + shown.preedit);
                const double x = TextGeometry::textLeft() + layout->lineAt(0).cursorToX(cursor);
                painter.fillRect(QRectF(x, top + 2, 2, style.lineHeight - 4), style.accent);
            }
            painter.translate(-shift, 0);
        }
    }
}
