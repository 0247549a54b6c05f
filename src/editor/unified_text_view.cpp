#include "editor/unified_text_view.h"

#include "editor/auto_indent.h"
#include "editor/code_scroller.h"
#include "editor/editor_context_menu.h"
#include "editor/diff_editor_view.h"
#include "editor/word_range.h"
#include "platform/background_work.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The room between the inset and the first character of a line.
constexpr double padding = 5;
// From this size a loaded text gets a copy of its own before the first key.
constexpr qsizetype ownCopyFrom = 64 * 1024;
// Characters that typing can add before the text must move again.
constexpr qsizetype typingRoom = 64 * 1024;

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
    return layouts.layout({text.sliced(from, to - from).toString(), font, std::move(cut), composition.position,
                           composition.text});
}

QList<QTextLayout::FormatRange> tokenFormats(const QList<Syntax::Token>& tokens, qsizetype length,
                                             const DiffEditorStyle& style)
{
    QList<QTextLayout::FormatRange> formats;
    for (const Syntax::Token& token : tokens)
        if (token.range.end() <= length)
            formats.append(
                {int(token.range.location), int(token.range.length), foreground(style.syntaxColor(token.kind))});
    return formats;
}

bool isLowSurrogateAt(QStringView text, qsizetype index)
{
    return index > 0 && index < text.size() && text.at(index).isLowSurrogate() && text.at(index - 1).isHighSurrogate();
}

} // namespace

UnifiedTextView::UnifiedTextView(DiffEditorView* owner) : QAbstractScrollArea(owner), m_owner(owner)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // The paint fills its own ground: a fill beforehand would only be
    // painted over, on every keystroke.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBar(new CodeScroller(Qt::Vertical));
    setHorizontalScrollBar(new CodeScroller(Qt::Horizontal));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The vertical scroller stays, knob or not, so the overview ruler under it
    // shows for a text that does not scroll too, instead of the text's ground.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void UnifiedTextView::setKnobColor(const QColor& color)
{
    for (QScrollBar* scroller : {verticalScrollBar(), horizontalScrollBar()})
        if (auto* knob = qobject_cast<CodeScroller*>(scroller))
            knob->setKnobColor(color);
}

UnifiedTextView::~UnifiedTextView() = default;

double UnifiedTextView::textLeft() const
{
    return DiffEditorView::textInset + padding;
}

void UnifiedTextView::resetText(const QString& text)
{
    m_buffer.reset(text);
    // The text shares its characters with whoever loaded it (the file as
    // read), so the first key typed into a large one would copy all of it
    // here, into memory the system has yet to hand over page by page. The
    // buffer's own copy is made on the pool instead, with room to type into.
    if (text.size() >= ownCopyFrom)
        runInBackground(
            this,
            [text] {
                QString own;
                own.reserve(text.size() + typingRoom);
                own.append(text);
                return own;
            },
            [this, version = m_buffer.version()](QString own) { m_buffer.adopt(version, std::move(own)); });
    m_preedit.clear();
    m_desiredX.reset();
    measureWidest();
    relayRows();
}

void UnifiedTextView::setWrapping(bool wraps)
{
    m_wraps = wraps;
    setHorizontalScrollBarPolicy(wraps ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    relayRows();
    updateGeometryRanges();
    viewport()->update();
}

// The rows take the view's width less the vertical scroller's strip, shown
// or not, so a scroller that comes and goes never makes the rows break anew.
double UnifiedTextView::wrapWidth() const
{
    return std::max(0.0, double(width() - CodeScroller::breadth) - 2 * textLeft());
}

// A view not on screen has no width of its own yet: its rows wait until it
// is shown, so a large file is not broken at a passing size first.
void UnifiedTextView::relayRows()
{
    if (!m_wraps || !isVisible()) {
        m_breaker.reset();
        m_rows.clear();
        return;
    }
    m_breaker.emplace(m_owner->style().font, wrapWidth());
    QList<qsizetype> extra;
    extra.reserve(m_buffer.blockCount());
    for (qsizetype block = 0; block < m_buffer.blockCount(); ++block)
        extra.append(extraRowsOf(block));
    m_rows.assign(std::move(extra));
}

void UnifiedTextView::relayRowsForWidth()
{
    if (!m_wraps || !isVisible() || (m_breaker && m_breaker->width() == wrapWidth()))
        return;
    relayRows();
    m_owner->rowsMoved();
}

void UnifiedTextView::relayChangedRows()
{
    const EditorBuffer::LastChange& change = m_buffer.lastChange();
    QList<qsizetype> fresh;
    for (qsizetype block = change.changedBlock;
         block <= change.changedBlock + change.addedBlocks && block < m_buffer.blockCount(); ++block)
        fresh.append(extraRowsOf(block));
    m_rows.replace(change.changedBlock, change.removedBlocks + 1, fresh);
}

qsizetype UnifiedTextView::extraRowsOf(qsizetype block) const
{
    return m_breaker ? m_breaker->breaks(m_buffer.blockText(block)).size() : 0;
}

QList<qsizetype> UnifiedTextView::rowBreaks(QStringView line) const
{
    return m_breaker ? m_breaker->breaks(line) : QList<qsizetype>();
}

QList<qsizetype> UnifiedTextView::rowStarts(qsizetype block) const
{
    QList<qsizetype> starts{0};
    if (m_breaker && m_rows.extra(block) > 0)
        starts.append(m_breaker->breaks(m_buffer.blockText(block)));
    return starts;
}

qsizetype UnifiedTextView::rowIndex(const QList<qsizetype>& starts, qsizetype inBlock) const
{
    const auto after = std::upper_bound(starts.cbegin(), starts.cend(), inBlock);
    return std::max<qsizetype>(after - starts.cbegin() - 1, 0);
}

UnifiedTextView::Row UnifiedTextView::row(qsizetype block, const QList<qsizetype>& starts, qsizetype index) const
{
    const qsizetype start = m_buffer.blockStart(block);
    const bool last = index + 1 >= starts.size();
    return {start + starts.at(index), last ? m_buffer.blockEnd(block) : start + starts.at(index + 1), last};
}

void UnifiedTextView::measureWidest()
{
    const double advance = QFontMetricsF(m_owner->style().font).horizontalAdvance(u'M');
    qsizetype widest = 0;
    for (qsizetype block = 0; block < m_buffer.blockCount(); ++block)
        widest = std::max(widest, m_buffer.blockEnd(block) - m_buffer.blockStart(block));
    m_widestBlock = double(widest) * advance;
    viewport()->update();
}

void UnifiedTextView::applyEdit(TextRange range, const QString& replacement, EditorBuffer::Selection after,
                                const QString& name)
{
    m_owner->textWillChange(range, replacement.size(), Undoing::no);
    m_buffer.replace(range, replacement, after, EditorBuffer::Step::named, name);
    changed(Undoing::no);
    selectionChanged();
}

void UnifiedTextView::applyLineEdit(const LineEdits::Edit& edit, const QString& name)
{
    applyEdit(edit.range, edit.replacement, {edit.selection.location, edit.selection.end()}, name);
    ensureVisible(m_buffer.selection().position);
}

void UnifiedTextView::insertTyped(TextRange range, const QString& replacement, EditorBuffer::Selection after)
{
    m_owner->textWillChange(range, replacement.size(), Undoing::no);
    m_buffer.replace(range, replacement, after, EditorBuffer::Step::typing);
    changed(Undoing::no);
    selectionChanged();
    ensureVisible(m_buffer.selection().position);
}

void UnifiedTextView::select(EditorBuffer::Selection selection)
{
    if (selection == m_buffer.selection())
        return;
    m_buffer.select(selection);
    selectionChanged();
}

void UnifiedTextView::undo()
{
    if (!m_buffer.canUndo())
        return;
    m_owner->textWillChange({}, 0, Undoing::yes);
    m_buffer.undo();
    changed(Undoing::yes);
    selectionChanged();
    ensureVisible(m_buffer.selection().position);
}

void UnifiedTextView::redo()
{
    if (!m_buffer.canRedo())
        return;
    m_owner->textWillChange({}, 0, Undoing::yes);
    m_buffer.redo();
    changed(Undoing::yes);
    selectionChanged();
    ensureVisible(m_buffer.selection().position);
}

void UnifiedTextView::changed(Undoing undoing)
{
    // A view off screen lays its rows out once it is shown.
    if (m_breaker) {
        if (undoing == Undoing::yes)
            relayRows();
        else
            relayChangedRows();
    }
    const EditorBuffer::LastChange& change = m_buffer.lastChange();
    const double advance = QFontMetricsF(m_owner->style().font).horizontalAdvance(u'M');
    for (qsizetype block = change.changedBlock;
         block <= change.changedBlock + change.addedBlocks && block < m_buffer.blockCount(); ++block)
        m_widestBlock =
            std::max(m_widestBlock, double(m_buffer.blockEnd(block) - m_buffer.blockStart(block)) * advance);
    m_flash.reset();
    m_owner->textDidChange();
    viewport()->update();
}

void UnifiedTextView::selectionChanged()
{
    m_flash.reset();
    m_owner->selectionDidChange();
    viewport()->update();
}

QPointF UnifiedTextView::scrollOrigin() const
{
    return {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value())};
}

void UnifiedTextView::scrollTo(QPointF origin)
{
    updateGeometryRanges();
    horizontalScrollBar()->setValue(int(std::lround(origin.x())));
    verticalScrollBar()->setValue(int(std::lround(origin.y())));
}

void UnifiedTextView::updateGeometryRanges()
{
    const double height = m_owner->contentHeight();
    const QSize size = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - size.height()));
    verticalScrollBar()->setPageStep(size.height());
    verticalScrollBar()->setSingleStep(int(m_owner->style().lineHeight));
    const double width = textLeft() + m_widestBlock + DiffEditorView::textInset + padding;
    horizontalScrollBar()->setRange(0, m_wraps ? 0 : std::max(0, int(std::ceil(width)) - size.width()));
    horizontalScrollBar()->setPageStep(size.width());
    horizontalScrollBar()->setSingleStep(int(m_owner->style().lineHeight));
}

QPointF UnifiedTextView::contentPoint(QPointF viewportPoint) const
{
    return viewportPoint + scrollOrigin();
}

QList<QTextLayout::FormatRange> UnifiedTextView::blockFormats(qsizetype block) const
{
    const DiffEditorStyle& style = m_owner->style();
    const QStringView text = m_buffer.blockText(block);
    QList<QTextLayout::FormatRange> formats = tokenFormats(m_owner->workingBlockTokens(block), text.size(), style);
    if (block < m_buffer.lineCount()) {
        if (const auto found = m_owner->diff().addedEmphasis.constFind(block);
            found != m_owner->diff().addedEmphasis.cend() && found->length > 0 && found->end() <= text.size())
            formats.append({int(found->location), int(found->length), emphasis(style.addedEmphasis, style.ink)});
    }
    const EditorBuffer::Selection selection = m_buffer.selection();
    const qsizetype start = m_buffer.blockStart(block);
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

std::shared_ptr<const QTextLayout> UnifiedTextView::blockLayout(qsizetype block) const
{
    return rowLayout(block, {m_buffer.blockStart(block), m_buffer.blockEnd(block), true}, {});
}

// The composition of an input method shows in the row of the caret.
std::shared_ptr<const QTextLayout> UnifiedTextView::rowLayout(qsizetype block, Row row,
                                                        const QList<QTextLayout::FormatRange>& formats) const
{
    const qsizetype start = m_buffer.blockStart(block);
    const qsizetype caret = m_buffer.selection().position;
    Composition composition;
    if (!m_preedit.isEmpty() && caret >= row.from && (caret < row.to || (row.last && caret == row.to)))
        composition = {int(caret - row.from), m_preedit};
    return layOutLine(m_rowLayouts, m_buffer.blockText(block), row.from - start, row.to - start, m_owner->style().font, formats,
                      composition);
}

void UnifiedTextView::paintRemovedLine(QPainter& painter, qsizetype baseLine, double top, const QRectF& dirty) const
{
    const DiffEditorStyle& style = m_owner->style();
    const QStringView text = m_owner->base().lines().at(baseLine);
    QList<QTextLayout::FormatRange> formats = tokenFormats(m_owner->baseLineTokens(baseLine), text.size(), style);
    if (const auto found = m_owner->diff().removedEmphasis.constFind(baseLine);
        found != m_owner->diff().removedEmphasis.cend() && found->length > 0 && found->end() <= text.size())
        formats.append({int(found->location), int(found->length), emphasis(style.removedEmphasis, style.ink)});
    QList<qsizetype> starts{0};
    starts.append(rowBreaks(text));
    for (qsizetype index = 0; index < starts.size(); ++index) {
        const double rowTop = top + double(index) * style.lineHeight;
        if (rowTop + style.lineHeight < dirty.top() || rowTop > dirty.bottom())
            continue;
        const qsizetype to = index + 1 < starts.size() ? starts.at(index + 1) : text.size();
        const auto layout = layOutLine(m_rowLayouts, text, starts.at(index), to, style.font, formats);
        const double lift = style.lineHeight - layout->lineAt(0).height();
        layout->draw(&painter, {textLeft(), rowTop + lift});
    }
}

void UnifiedTextView::paintRemovedBlocks(QPainter& painter, const QRectF& dirty) const
{
    const DiffEditorStyle& style = m_owner->style();
    const QList<HunkFrame>& frames = m_owner->hunkFrames();
    const QList<LineHunk>& hunks = m_owner->diff().hunks;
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

std::optional<std::pair<double, double>> UnifiedTextView::spanInRow(const QTextLayout& layout, Row row,
                                                                    TextRange range) const
{
    const qsizetype from = std::max(range.location, row.from);
    const qsizetype to = std::min(range.end(), row.to);
    // An empty range is a place of its own, as a reveal of an empty line
    // has; where a row breaks it belongs to the later row.
    if (to < from || (to == from && (range.length > 0 || (to == row.to && !row.last))))
        return std::nullopt;
    const QTextLine line = layout.lineAt(0);
    return std::pair{textLeft() + line.cursorToX(int(from - row.from)),
                     textLeft() + line.cursorToX(int(to - row.from))};
}

// Bands over each merge-conflict region: the markers, the current side in
// green, the ancestor's lines and the separator in the gutter's ground, the
// incoming side in blue.
void UnifiedTextView::paintConflicts(QPainter& painter, const QRectF& dirty) const
{
    const DiffEditorStyle& style = m_owner->style();
    auto band = [&](qsizetype first, qsizetype last, const QColor& colour) {
        if (first > last)
            return;
        const double top = m_owner->lineTop(first);
        painter.fillRect(QRectF(dirty.left(), top, dirty.width(), m_owner->lineBottom(last) - top), colour);
    };
    for (const ConflictRegion& region : m_owner->conflicts()) {
        if (dirty.top() > m_owner->lineBottom(region.end) || dirty.bottom() < m_owner->lineTop(region.start))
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

// Rounded marks behind the text: the flash of a reveal, the find bar's
// matches, the other places of the word at the caret and the bracket pair
// beside it.
void UnifiedTextView::paintMarks(QPainter& painter, const QTextLayout& layout, Row row, double top) const
{
    const DiffEditorStyle& style = m_owner->style();
    const qsizetype start = row.from;
    const qsizetype end = row.to;
    auto mark = [&](TextRange range, double grow, double inset, const QColor& colour) {
        if (const auto span = spanInRow(layout, row, range)) {
            QPainterPath path;
            path.addRoundedRect(QRectF(span->first - grow, top + inset, span->second - span->first + 2 * grow,
                                       style.lineHeight - 2 * inset),
                                3, 3);
            painter.fillPath(path, colour);
        }
    };
    if (m_flash)
        mark(*m_flash, 2, 1, style.occurrence);
    // Both lists are in text order: only the ranges that reach this row.
    auto inBlock = [&](const QList<TextRange>& ranges, const QColor& colour) {
        auto from = std::lower_bound(ranges.cbegin(), ranges.cend(), start,
                                     [](const TextRange& range, qsizetype at) { return range.end() <= at; });
        for (; from != ranges.cend() && from->location < end; ++from)
            mark(*from, 1, 2, colour);
    };
    inBlock(m_owner->findMatches(), style.found);
    inBlock(m_owner->occurrences(), style.occurrence);
    inBlock(m_owner->bracketPair(), style.bracket);
    inBlock(m_owner->placeholders(), style.occurrence);
}

// A thick dotted line under each issue's stretch, in the order given, so
// errors lie over warnings.
void UnifiedTextView::paintUnderlines(QPainter& painter, const QTextLayout& layout, Row row, double top) const
{
    const DiffEditorStyle& style = m_owner->style();
    const double y = top + style.lineHeight - 1.5;
    const QList<DiffEditorView::Underline>& underlines = m_owner->underlines();
    const auto errors = std::ranges::partition_point(underlines, [](const DiffEditorView::Underline& underline) {
        return underline.severity == SyntaxIssue::Severity::warning;
    });
    for (const auto& [from, to] : {std::pair(underlines.cbegin(), errors), std::pair(errors, underlines.cend())}) {
        auto underline = std::lower_bound(from, to, row.from, [](const DiffEditorView::Underline& each, qsizetype at) {
            return each.range.end() < at;
        });
        for (; underline != to && underline->range.location <= row.to; ++underline) {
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

void UnifiedTextView::paintBlocks(QPainter& painter, const QRectF& dirty) const
{
    const DiffEditorStyle& style = m_owner->style();
    const qsizetype first = m_owner->blockAtY(dirty.top());
    const qsizetype last = m_owner->blockAtY(dirty.bottom());
    const qsizetype caret = m_buffer.selection().position;
    const qsizetype caretBlock = m_buffer.blockAt(caret);
    painter.setPen(style.ink);
    for (qsizetype block = first; block <= last && block < m_buffer.blockCount(); ++block) {
        const double blockTop = m_owner->blockTop(block);
        const QList<qsizetype> starts = rowStarts(block);
        const QList<QTextLayout::FormatRange> formats = blockFormats(block);
        const qsizetype caretRow =
            block == caretBlock ? rowIndex(starts, caret - m_buffer.blockStart(block)) : qsizetype(-1);
        // Only the rows in the dirty stretch of a long wrapped line.
        const qsizetype firstRow = std::clamp<qsizetype>(
            qsizetype(std::floor((dirty.top() - blockTop) / style.lineHeight)), 0, starts.size() - 1);
        for (qsizetype index = firstRow; index < starts.size(); ++index) {
            const double top = blockTop + double(index) * style.lineHeight;
            if (top > dirty.bottom())
                break;
            const Row stretch = row(block, starts, index);
            const auto layout = rowLayout(block, stretch, formats);
            const double lift = style.lineHeight - layout->lineAt(0).height();
            paintMarks(painter, *layout, stretch, top);
            layout->draw(&painter, {textLeft(), top + lift});
            paintUnderlines(painter, *layout, stretch, top);
            if (index == caretRow && hasFocus() && m_editable) {
                const int cursor = int(caret - stretch.from) + (m_preedit.isEmpty() ? 0 : int(m_preedit.size()));
                const double x = textLeft() + layout->lineAt(0).cursorToX(cursor);
                painter.fillRect(QRectF(x, top + 2, 2, style.lineHeight - 4), style.accent);
            }
        }
    }
}

void UnifiedTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const DiffEditorStyle& style = m_owner->style();
    painter.fillRect(event->rect(), style.background);
    const QPointF origin = scrollOrigin();
    painter.translate(-origin);
    const QRectF dirty = QRectF(event->rect()).translated(origin);
    paintRemovedBlocks(painter, dirty);
    paintConflicts(painter, dirty);
    paintBlocks(painter, dirty);
    m_rowLayouts.paintEnded();
}

double UnifiedTextView::xOfOffset(qsizetype offset) const
{
    const qsizetype block = m_buffer.blockAt(offset);
    const QList<qsizetype> starts = rowStarts(block);
    const Row stretch = row(block, starts, rowIndex(starts, offset - m_buffer.blockStart(block)));
    return textLeft() + rowLayout(block, stretch, {})->lineAt(0).cursorToX(int(offset - stretch.from));
}

double UnifiedTextView::topOfOffset(qsizetype offset) const
{
    const qsizetype block = m_buffer.blockAt(offset);
    const qsizetype index =
        m_rows.extra(block) > 0 ? rowIndex(rowStarts(block), offset - m_buffer.blockStart(block)) : 0;
    return m_owner->blockTop(block) + double(index) * m_owner->style().lineHeight;
}

qsizetype UnifiedTextView::offsetAt(QPointF point) const
{
    const qsizetype block = m_owner->blockAtY(point.y());
    const double row = std::floor((point.y() - m_owner->blockTop(block)) / m_owner->style().lineHeight);
    return offsetInRow(block, std::clamp<qsizetype>(qsizetype(row), 0, rowCount(block) - 1), point.x());
}

// A point past the end of a row that is not the block's last stays before
// the row's last character: the offset after it starts the next row.
qsizetype UnifiedTextView::offsetInRow(qsizetype block, qsizetype index, double x) const
{
    const QList<qsizetype> starts = rowStarts(block);
    const Row stretch = row(block, starts, std::min(index, starts.size() - 1));
    const auto layout = rowLayout(block, stretch, {});
    const int length = int(stretch.to - stretch.from);
    int cursor = std::clamp(layout->lineAt(0).xToCursor(x - textLeft(), QTextLine::CursorBetweenCharacters), 0, length);
    if (!stretch.last && cursor == length)
        cursor = layout->previousCursorPosition(length);
    return stretch.from + cursor;
}

void UnifiedTextView::ensureVisible(qsizetype offset)
{
    updateGeometryRanges();
    const double lineHeight = m_owner->style().lineHeight;
    const double top = topOfOffset(offset);
    const QPointF origin = scrollOrigin();
    const QSizeF size = viewport()->size();
    double y = origin.y();
    if (top < y)
        y = top - DiffEditorView::textInset;
    else if (top + lineHeight > y + size.height())
        y = top + lineHeight + DiffEditorView::textInset - size.height();
    const double x = xOfOffset(offset);
    double left = origin.x();
    if (x < left + textLeft())
        left = std::max(0.0, x - textLeft());
    else if (x + padding > left + size.width())
        left = x + padding + DiffEditorView::textInset - size.width();
    scrollTo({left, std::max(0.0, y)});
}

void UnifiedTextView::flash(TextRange range)
{
    m_flash = range;
    viewport()->update();
}

void UnifiedTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayRowsForWidth();
    updateGeometryRanges();
    m_owner->laidOut();
}

void UnifiedTextView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    relayRowsForWidth();
    updateGeometryRanges();
    m_owner->laidOut();
}

void UnifiedTextView::scrollContentsBy(int, int)
{
    viewport()->update();
    m_owner->scrolled();
}

void UnifiedTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void UnifiedTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Tab and Backtab are the editor's own keys; they never move the focus.
bool UnifiedTextView::focusNextPrevChild(bool)
{
    return false;
}

QString UnifiedTextView::indentUnit() const
{
    return AutoIndent::indentUnit(m_buffer.text());
}

UnifiedTextView::Anchor UnifiedTextView::anchorFor(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ShiftModifier) ? Anchor::stays : Anchor::drops;
}

void UnifiedTextView::moveTo(qsizetype position, Anchor anchor)
{
    const EditorBuffer::Selection selection = m_buffer.selection();
    select({anchor == Anchor::stays ? selection.anchor : position, position});
    ensureVisible(position);
}

// Steps by rows on the screen: through the rows of a wrapped block, then on
// to the next block, over the removed lines between them.
qsizetype UnifiedTextView::verticalStep(qsizetype position, int rows) const
{
    qsizetype block = m_buffer.blockAt(position);
    const double x = m_desiredX.value_or(xOfOffset(position));
    qsizetype index = m_rows.extra(block) > 0 ? rowIndex(rowStarts(block), position - m_buffer.blockStart(block)) : 0;
    bool moved = false;
    for (int step = 0; step < std::abs(rows); ++step) {
        if (rows > 0 && index + 1 < rowCount(block)) {
            ++index;
        } else if (rows > 0 && block + 1 < m_buffer.blockCount()) {
            ++block;
            index = 0;
        } else if (rows < 0 && index > 0) {
            --index;
        } else if (rows < 0 && block > 0) {
            --block;
            index = rowCount(block) - 1;
        } else {
            break;
        }
        moved = true;
    }
    if (!moved)
        return rows < 0 ? 0 : m_buffer.text().size();
    return offsetInRow(block, index, x);
}

bool UnifiedTextView::handleMovementKey(QKeyEvent* event)
{
    const Anchor anchor = anchorFor(event->modifiers());
    const bool word = event->modifiers().testFlag(Qt::ControlModifier);
    const EditorBuffer::Selection selection = m_buffer.selection();
    const qsizetype position = selection.position;
    const qsizetype block = m_buffer.blockAt(position);
    const qsizetype start = m_buffer.blockStart(block);
    const QStringView text = m_buffer.text();
    const int page = std::max(1, int(viewport()->height() / m_owner->style().lineHeight) - 1);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool left = event->key() == Qt::Key_Left;
        m_desiredX.reset();
        if (anchor == Anchor::drops && !selection.isEmpty() && !word) {
            moveTo(left ? selection.start() : selection.end(), Anchor::drops);
            return true;
        }
        if (word) {
            qsizetype at = position;
            if (left) {
                while (at > 0 && !wordRange(text, at - 1, Hyphens::split))
                    --at;
                while (at > 0 && wordRange(text, at - 1, Hyphens::split))
                    --at;
            } else {
                while (at < text.size() && !wordRange(text, at, Hyphens::split))
                    ++at;
                while (at < text.size() && wordRange(text, at, Hyphens::split))
                    ++at;
            }
            moveTo(at, anchor);
            return true;
        }
        if (left && position == start && block > 0) {
            moveTo(position - 1, anchor);
            return true;
        }
        if (!left && position == m_buffer.blockEnd(block) && block + 1 < m_buffer.blockCount()) {
            moveTo(position + 1, anchor);
            return true;
        }
        const auto layout = blockLayout(block);
        const int inBlock = int(position - start);
        moveTo(start + (left ? layout->previousCursorPosition(inBlock) : layout->nextCursorPosition(inBlock)), anchor);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!m_desiredX)
            m_desiredX = xOfOffset(position);
        const int rows = event->key() == Qt::Key_Up       ? -1
                         : event->key() == Qt::Key_Down   ? 1
                         : event->key() == Qt::Key_PageUp ? -page
                                                          : page;
        const std::optional<double> keep = m_desiredX;
        moveTo(verticalStep(position, rows), anchor);
        m_desiredX = keep;
        return true;
    }
    case Qt::Key_Home:
        m_desiredX.reset();
        moveTo(start, anchor);
        return true;
    case Qt::Key_End:
        m_desiredX.reset();
        moveTo(m_buffer.blockEnd(block), anchor);
        return true;
    }
    return false;
}

// The line commands, Ctrl standing for Command. Keypad bits are ignored.
bool UnifiedTextView::handleCommandKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool command = modifiers == Qt::ControlModifier;
    const bool shiftCommand = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    const TextRange selected = m_buffer.selection().range();
    const QStringView text = m_buffer.text();
    if (command && event->key() == Qt::Key_End) {
        moveTo(text.size(), Anchor::drops);
        return true;
    }
    if (command && event->key() == Qt::Key_Home) {
        moveTo(0, Anchor::drops);
        return true;
    }
    const bool edits = m_editable;
    if (command && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        if (edits) {
            const bool down = event->key() == Qt::Key_Down;
            if (const auto edit =
                    LineEdits::moveLines(text, selected, down ? LineEdits::Direction::down : LineEdits::Direction::up))
                applyLineEdit(*edit, down ? QStringLiteral("Move Line Down") : QStringLiteral("Move Line Up"));
        }
        return edits;
    }
    if (command && event->key() == Qt::Key_D && edits) {
        applyLineEdit(LineEdits::duplicate(text, selected), QStringLiteral("Duplicate"));
        return true;
    }
    if (command && event->key() == Qt::Key_Slash && edits) {
        toggleComment();
        return true;
    }
    if (shiftCommand && event->key() == Qt::Key_K && edits) {
        applyLineEdit(LineEdits::deleteLines(text, selected), QStringLiteral("Delete Line"));
        return true;
    }
    return false;
}

void UnifiedTextView::keyPressEvent(QKeyEvent* event)
{
    if (handleCommandKey(event))
        return;
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (handleMovementKey(event))
        return;
    if (!m_editable) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    m_desiredX.reset();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        newline();
        return;
    case Qt::Key_Tab:
        tab();
        return;
    case Qt::Key_Backtab:
        backtab();
        return;
    case Qt::Key_Backspace:
        deleteBackward();
        return;
    case Qt::Key_Delete:
        deleteForward();
        return;
    }
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // Printable by its first character, not its first unit: an emoji starts
    // with half of a surrogate pair.
    if (plain && !typed.isEmpty() && QChar::isPrint(typed.toUcs4().constFirst())) {
        typeText(typed);
        m_owner->textTyped(typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void UnifiedTextView::typeText(const QString& typed)
{
    const QStringView text = m_buffer.text();
    const TextRange selected = m_buffer.selection().range();
    QSet<QChar> quotes;
    if (const std::optional<SyntaxLanguage>& language = m_owner->language()) {
        quotes = language->quotes;
        if (language->multilineBackticks)
            quotes.insert(u'`');
    }
    if (m_preedit.isEmpty()) {
        if (const auto edit = AutoIndent::pairing(typed, text, selected, quotes)) {
            insertTyped(edit->range, edit->replacement, {edit->selection.location, edit->selection.end()});
            return;
        }
    }
    if (const auto edit = AutoIndent::closingBracket(typed, text, selected, [this] { return indentUnit(); })) {
        insertTyped(edit->range, edit->replacement, {edit->caret, edit->caret});
        return;
    }
    const qsizetype caret = selected.location + typed.size();
    insertTyped(selected, typed, {caret, caret});
}

void UnifiedTextView::newline()
{
    const std::optional<SyntaxLanguage>& language = m_owner->language();
    const AutoIndent::Edit edit = AutoIndent::newline(
        m_buffer.text(), m_buffer.selection().range(), indentUnit(),
        language && language->indentsAfterColon ? AutoIndent::AfterColon::indent : AutoIndent::AfterColon::keepIndent);
    insertTyped(edit.range, edit.replacement, {edit.caret, edit.caret});
}

void UnifiedTextView::tab()
{
    const TextRange selected = m_buffer.selection().range();
    const QStringView text = m_buffer.text();
    if (text.sliced(selected.location, selected.length).contains(u'\n')) {
        applyLineEdit(LineEdits::indent(text, selected, indentUnit()), QStringLiteral("Indent"));
        return;
    }
    if (const std::optional<qsizetype> past = AutoIndent::stepOver(text, selected)) {
        moveTo(*past, Anchor::drops);
        return;
    }
    if (const auto edit = AutoIndent::tab(text, selected, indentUnit())) {
        insertTyped(edit->range, edit->replacement, {edit->caret, edit->caret});
        return;
    }
    const qsizetype caret = selected.location + 1;
    insertTyped(selected, QStringLiteral("\t"), {caret, caret});
}

void UnifiedTextView::backtab()
{
    if (const auto edit = LineEdits::outdent(m_buffer.text(), m_buffer.selection().range(), indentUnit()))
        applyLineEdit(*edit, QStringLiteral("Outdent"));
}

void UnifiedTextView::deleteBackward()
{
    const TextRange selected = m_buffer.selection().range();
    if (selected.length > 0) {
        insertTyped(selected, QString(), {selected.location, selected.location});
        return;
    }
    QSet<QChar> quotes;
    if (const std::optional<SyntaxLanguage>& language = m_owner->language())
        quotes = language->quotes;
    if (const auto edit = AutoIndent::deletePair(m_buffer.text(), selected, quotes)) {
        insertTyped(edit->range, edit->replacement, {edit->selection.location, edit->selection.location});
        return;
    }
    if (selected.location == 0)
        return;
    // A surrogate pair goes as one character.
    const qsizetype from = selected.location - (isLowSurrogateAt(m_buffer.text(), selected.location - 1) ? 2 : 1);
    insertTyped({from, selected.location - from}, QString(), {from, from});
}

void UnifiedTextView::deleteForward()
{
    const TextRange selected = m_buffer.selection().range();
    if (selected.length > 0) {
        insertTyped(selected, QString(), {selected.location, selected.location});
        return;
    }
    const qsizetype position = selected.location;
    if (position >= m_buffer.text().size())
        return;
    const qsizetype block = m_buffer.blockAt(position);
    const qsizetype start = m_buffer.blockStart(block);
    const qsizetype to = position == m_buffer.blockEnd(block)
                             ? position + 1
                             : start + blockLayout(block)->nextCursorPosition(int(position - start));
    insertTyped({position, to - position}, QString(), {position, position});
}

void UnifiedTextView::copySelection() const
{
    const TextRange range = m_buffer.selection().range();
    if (range.length > 0)
        QGuiApplication::clipboard()->setText(m_buffer.text().mid(range.location, range.length));
}

void UnifiedTextView::cut()
{
    copySelection();
    const TextRange range = m_buffer.selection().range();
    applyEdit(range, QString(), {range.location, range.location}, QStringLiteral("Cut"));
}

void UnifiedTextView::selectAll()
{
    select({0, m_buffer.text().size()});
}

bool UnifiedTextView::canComment() const
{
    const std::optional<SyntaxLanguage>& language = m_owner->language();
    return m_editable && language && (!language->lineComments.isEmpty() || language->blockComment);
}

void UnifiedTextView::toggleComment()
{
    if (!canComment())
        return;
    const SyntaxLanguage& language = *m_owner->language();
    const std::optional<QString> marker =
        language.lineComments.isEmpty() ? std::nullopt : std::optional(language.lineComments.first());
    if (const auto edit =
            LineEdits::toggleComment(m_buffer.text(), m_buffer.selection().range(), marker, language.blockComment))
        applyLineEdit(*edit, QStringLiteral("Comment"));
}

void UnifiedTextView::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::PopupFocusReason);
    EditorContextMenu::open(*this, m_owner->assistant(), event->globalPos());
}

void UnifiedTextView::paste()
{
    QString pasted = QGuiApplication::clipboard()->text();
    pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (pasted.isEmpty())
        return;
    const TextRange range = m_buffer.selection().range();
    const qsizetype caret = range.location + pasted.size();
    applyEdit(range, pasted, {caret, caret}, QStringLiteral("Paste"));
    ensureVisible(caret);
}

void UnifiedTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_desiredX.reset();
    m_wordAnchor.reset();
    const qsizetype at = offsetAt(contentPoint(event->position()));
    moveTo(at, anchorFor(event->modifiers()));
}

void UnifiedTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = offsetAt(contentPoint(event->position()));
    m_wordAnchor = wordRange(m_buffer.text(), at, m_owner->hyphens());
    if (!m_wordAnchor && at > 0)
        m_wordAnchor = wordRange(m_buffer.text(), at - 1, m_owner->hyphens());
    if (m_wordAnchor)
        select({m_wordAnchor->location, m_wordAnchor->end()});
}

void UnifiedTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const qsizetype at = offsetAt(contentPoint(event->position()));
    if (!m_wordAnchor) {
        select({m_buffer.selection().anchor, at});
        ensureVisible(at);
        return;
    }
    const std::optional<TextRange> word = wordRange(m_buffer.text(), at, m_owner->hyphens());
    const TextRange under = word.value_or(TextRange{at, 0});
    const qsizetype start = std::min(m_wordAnchor->location, under.location);
    const qsizetype end = std::max(m_wordAnchor->end(), under.end());
    select(under.location < m_wordAnchor->location ? EditorBuffer::Selection{end, start}
                                                   : EditorBuffer::Selection{start, end});
}

void UnifiedTextView::mouseReleaseEvent(QMouseEvent* event)
{
    m_wordAnchor.reset();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void UnifiedTextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    m_preedit.clear();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        TextRange range = m_buffer.selection().range();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype from =
                std::clamp<qsizetype>(range.location + event->replacementStart(), 0, m_buffer.text().size());
            range = {from, std::min<qsizetype>(event->replacementLength(), m_buffer.text().size() - from)};
        }
        if (commit.size() == 1 && range == m_buffer.selection().range())
            typeText(commit);
        else
            insertTyped(range, commit, {range.location + commit.size(), range.location + commit.size()});
        if (event->replacementLength() == 0 && event->preeditString().isEmpty())
            m_owner->textTyped(commit);
    }
    m_preedit = event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant UnifiedTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype position = m_buffer.selection().position;
    const qsizetype block = m_buffer.blockAt(position);
    const qsizetype start = m_buffer.blockStart(block);
    if (query == Qt::ImEnabled)
        return m_editable;
    if (query == Qt::ImCursorRectangle) {
        const QPointF origin = scrollOrigin();
        const QRectF caret(xOfOffset(position) - origin.x(), topOfOffset(position) - origin.y(), 2,
                           m_owner->style().lineHeight);
        return caret.toRect();
    }
    if (query == Qt::ImFont)
        return m_owner->style().font;
    if (query == Qt::ImSurroundingText)
        return m_buffer.blockText(block).toString();
    if (query == Qt::ImCursorPosition)
        return int(position - start);
    if (query == Qt::ImAnchorPosition)
        return int(std::clamp<qsizetype>(m_buffer.selection().anchor, start, m_buffer.blockEnd(block)) - start);
    if (query == Qt::ImCurrentSelection) {
        const TextRange range = m_buffer.selection().range();
        return m_buffer.text().mid(range.location, range.length);
    }
    if (query == Qt::ImHints)
        return int(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase);
    return QAbstractScrollArea::inputMethodQuery(query);
}
