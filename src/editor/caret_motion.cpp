/*
 * Turns keys and mouse points into selections of the buffer. Each path works out a position from
 * the buffer, its rows and their geometry, then hands a selection to the editing object. Two
 * values last between events: the x kept through vertical moves, which horizontal moves and a
 * press forget, and the word a double-click started on, from which drag() extends until the
 * release or the next press.
 */
#include "editor/caret_motion.h"

#include "editor/text_geometry.h"
#include "editor/text_rows.h"
#include "editor/word_range.h"

#include <QKeyEvent>

#include <algorithm>

CaretMotion::Anchor CaretMotion::anchorFor(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ShiftModifier) ? Anchor::stays : Anchor::drops;
}

void CaretMotion::moveTo(qsizetype position, Anchor anchor)
{
    const EditorBuffer::Selection selection = m_reads.buffer.selection();
    // The anchor comes first and the moving end second; both at one position leave nothing
    // selected.
    m_edit.select({anchor == Anchor::stays ? selection.anchor : position, position});
    m_edit.ensureVisible(position);
}

// Steps by rows on the screen: through the rows of a wrapped block, then on
// to the next block, over the removed lines between them.
qsizetype CaretMotion::verticalStep(qsizetype position, int rows) const
{
    const EditorBuffer& buffer = m_reads.buffer;
    const TextRows& textRows = m_reads.rows;
    qsizetype block = buffer.blockAt(position);
    // The x is the one where a run of vertical moves began, so crossing a short row does not pull
    // the caret left for good.
    const double x = m_desiredX.value_or(m_reads.geometry.xOfOffset(position));
    qsizetype index = textRows.rowOf(block, position - buffer.blockStart(block));
    bool moved = false;
    // With three rows in the block and the caret on index 1, three steps down go to index 2, then
    // to rows 0 and 1 of the next block if that has two.
    for (int step = 0; step < std::abs(rows); ++step) {
        if (rows > 0 && index + 1 < textRows.rowCount(block)) {
            ++index;
        } else if (rows > 0 && block + 1 < buffer.blockCount()) {
            ++block;
            index = 0;
        } else if (rows < 0 && index > 0) {
            --index;
        } else if (rows < 0 && block > 0) {
            --block;
            index = textRows.rowCount(block) - 1;
        } else {
            // A page step that runs out of rows lands on the last one it reached. When not even
            // one step was possible, the caret goes to the very start or end of the text.
            break;
        }
        moved = true;
    }
    if (!moved)
        return rows < 0 ? 0 : buffer.text().size();
    return m_reads.geometry.offsetInRow(block, index, x);
}

// Past the gap before the word beside the caret, then over the word.
qsizetype CaretMotion::wordStep(qsizetype position, Side side) const
{
    const QStringView text = m_reads.buffer.text();
    qsizetype at = position;
    // Left looks at the character before the position, right at the one on it. In "foo", two
    // spaces, "bar", left from 5 crosses the gap to 3 and then the word to 0; right from 3 ends at
    // 8.
    if (side == Side::left) {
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
    return at;
}

// Selecting by words follows the language here, while wordStep() splits at hyphens in any
// language.
Hyphens CaretMotion::hyphens() const
{
    return m_reads.language ? m_reads.language->hyphens : Hyphens::split;
}

bool CaretMotion::handleKey(const QKeyEvent& event, int pageRows)
{
    const EditorBuffer& buffer = m_reads.buffer;
    const Anchor anchor = anchorFor(event.modifiers());
    const bool word = event.modifiers().testFlag(Qt::ControlModifier);
    const EditorBuffer::Selection selection = buffer.selection();
    const qsizetype position = selection.position;
    const qsizetype block = buffer.blockAt(position);
    const qsizetype start = buffer.blockStart(block);
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool left = event.key() == Qt::Key_Left;
        m_desiredX.reset();
        // A plain arrow collapses a selection to its own side, wherever the caret is: with 4 to 9
        // selected, Left goes to 4 and Right to 9.
        if (anchor == Anchor::drops && !selection.isEmpty() && !word) {
            moveTo(left ? selection.start() : selection.end(), Anchor::drops);
            return true;
        }
        if (word) {
            moveTo(wordStep(position, left ? Side::left : Side::right), anchor);
            return true;
        }
        // A layout covers one block, so the step across a block boundary, one unit wide, is made
        // by hand.
        if (left && position == start && block > 0) {
            moveTo(position - 1, anchor);
            return true;
        }
        if (!left && position == buffer.blockEnd(block) && block + 1 < buffer.blockCount()) {
            moveTo(position + 1, anchor);
            return true;
        }
        const auto layout = m_reads.geometry.blockLayout(block);
        // The layout counts from the start of its block, hence the shift here and back again
        // below.
        const int inBlock = int(position - start);
        moveTo(start + (left ? layout->previousCursorPosition(inBlock) : layout->nextCursorPosition(inBlock)), anchor);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!m_desiredX)
            m_desiredX = m_reads.geometry.xOfOffset(position);
        const int rows = event.key() == Qt::Key_Up       ? -1
                         : event.key() == Qt::Key_Down   ? 1
                         : event.key() == Qt::Key_PageUp ? -pageRows
                                                         : pageRows;
        // Held in a local across the move and put back, so that a reset on the way does not lose
        // the column.
        const std::optional<double> keep = m_desiredX;
        moveTo(verticalStep(position, rows), anchor);
        m_desiredX = keep;
        return true;
    }
    // Home and End go to the ends of the whole block, even when it is wrapped into several rows.
    case Qt::Key_Home:
        m_desiredX.reset();
        moveTo(start, anchor);
        return true;
    case Qt::Key_End:
        m_desiredX.reset();
        moveTo(buffer.blockEnd(block), anchor);
        return true;
    }
    return false;
}

void CaretMotion::press(QPointF point, Qt::KeyboardModifiers modifiers)
{
    m_desiredX.reset();
    m_wordAnchor.reset();
    moveTo(m_reads.geometry.offsetAt(point), anchorFor(modifiers));
}

void CaretMotion::doubleClick(QPointF point)
{
    const qsizetype at = m_reads.geometry.offsetAt(point);
    const QString& text = m_reads.buffer.text();
    const Hyphens joins = hyphens();
    m_wordAnchor = wordRange(text, at, joins);
    // A click just behind a word falls on the gap or the end of the text, so the character before
    // is tried too.
    if (!m_wordAnchor && at > 0)
        m_wordAnchor = wordRange(text, at - 1, joins);
    if (m_wordAnchor)
        m_edit.select({m_wordAnchor->location, m_wordAnchor->end()});
}

void CaretMotion::drag(QPointF point)
{
    const qsizetype at = m_reads.geometry.offsetAt(point);
    if (!m_wordAnchor) {
        m_edit.select({m_reads.buffer.selection().anchor, at});
        m_edit.ensureVisible(at);
        return;
    }
    const std::optional<TextRange> word = wordRange(m_reads.buffer.text(), at, hyphens());
    // Outside a word the pointer counts as an empty range, and the selection ends right at it.
    const TextRange under = word.value_or(TextRange{at, 0});
    const qsizetype start = std::min(m_wordAnchor->location, under.location);
    const qsizetype end = std::max(m_wordAnchor->end(), under.end());
    // The first word stays selected whole, with the anchor on its far side. From a word at 10 to
    // 15, dragging onto one at 2 to 6 gives anchor 15 and caret 2; onto one at 20 to 24, anchor 10
    // and caret 24.
    m_edit.select(under.location < m_wordAnchor->location ? EditorBuffer::Selection{end, start}
                                                          : EditorBuffer::Selection{start, end});
}
