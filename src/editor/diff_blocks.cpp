/*
 * Turns lines into vertical positions for a diff in which the removed lines of the base stand
 * between the buffer's own. measure() caches the removed heights, and blockTop, which the other
 * positions build on, reads them, so it has to run again whenever the hunks, the wrapping or the
 * line height change. The hunk frames are built on first use and kept until the next measure().
 */
#include "editor/diff_blocks.h"

#include "editor/editor_buffer.h"
#include "editor/text_rows.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <algorithm>

void DiffBlocks::measure()
{
    m_removedHeights.clear();
    m_removedBefore.clear();
    m_removedTotal = 0;
    m_frames.reset();
    for (const LineHunk& hunk : m_sources.diff.hunks) {
        if (hunk.oldCount == 0)
            continue;
        const QList<QStringView>& lines = m_sources.base.lines();
        for (qsizetype line = hunk.oldStart; line < hunk.oldStart + hunk.oldCount; ++line) {
            // A line has one row more than it has breaks; a hunk line past the end of the base
            // counts as one row.
            const qsizetype rows = line < lines.size() ? m_sources.rows.rowBreaks(lines.at(line)).size() + 1 : 1;
            const double height = m_sources.style.lineHeight * double(rows);
            // Only wrapped lines are stored; hunkFrames takes the plain line height for a line not
            // found.
            if (rows > 1)
                m_removedHeights.insert(line, height);
            m_removedTotal += height;
        }
        m_removedBefore.append({hunk.newStart, m_removedTotal});
    }
}

double DiffBlocks::blockTop(qsizetype block) const
{
    // The removed lines of every hunk at or above this block stand above it.
    const auto after = std::upper_bound(m_removedBefore.cbegin(), m_removedBefore.cend(), block,
                                        [](qsizetype value, const auto& entry) { return value < entry.first; });
    const double removed = after == m_removedBefore.cbegin() ? 0 : std::prev(after)->second;
    return textInset + double(block + m_sources.rows.extraRowsBefore(block)) * m_sources.style.lineHeight + removed;
}

double DiffBlocks::blockBottom(qsizetype block) const
{
    return blockTop(block) + double(m_sources.rows.rowCount(block)) * m_sources.style.lineHeight;
}

double DiffBlocks::lineTop(qsizetype line) const
{
    if (line < 0 || line >= m_sources.buffer.lineCount())
        return textInset;
    return blockTop(line);
}

double DiffBlocks::lineBottom(qsizetype line) const
{
    if (line < 0 || line >= m_sources.buffer.lineCount())
        return textInset;
    return blockBottom(line);
}

qsizetype DiffBlocks::blockAtY(double y) const
{
    qsizetype low = 0;
    qsizetype high = m_sources.buffer.blockCount() - 1;
    while (low < high) {
        // Rounded up so that setting low to the middle always moves on; with 3 and 4 left,
        // rounding down would try 3 forever. A y among removed lines gives the block before them,
        // and one above the text gives 0.
        const qsizetype middle = (low + high + 1) / 2;
        if (blockTop(middle) <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

double DiffBlocks::contentHeight() const
{
    return 2 * textInset +
           double(m_sources.buffer.blockCount() + m_sources.rows.extraRows()) * m_sources.style.lineHeight +
           m_removedTotal;
}

const QList<HunkFrame>& DiffBlocks::hunkFrames() const
{
    if (m_frames)
        return *m_frames;
    QList<HunkFrame> frames;
    frames.reserve(m_sources.diff.hunks.size());
    const double lineHeight = m_sources.style.lineHeight;
    for (const LineHunk& hunk : m_sources.diff.hunks) {
        HunkFrame frame;
        double removed = 0;
        for (qsizetype line = hunk.oldStart; line < hunk.oldStart + hunk.oldCount; ++line)
            removed += m_removedHeights.value(line, lineHeight);
        // blockTop already counts this hunk's removed lines, so their height is taken off again to
        // reach the first of them.
        frame.top = blockTop(hunk.newStart) - removed;
        double top = frame.top;
        for (qsizetype line = hunk.oldStart; line < hunk.oldStart + hunk.oldCount; ++line) {
            frame.removedTops.append(top);
            top += m_removedHeights.value(line, lineHeight);
        }
        // One entry more than there are removed lines, so each line's height is the difference to
        // the next entry.
        frame.removedTops.append(top);
        frame.addedTop = top;
        // A hunk that only removes has no added block to measure and ends where its removed lines
        // do.
        frame.bottom = hunk.newCount > 0 ? blockBottom(hunk.newStart + hunk.newCount - 1) : frame.addedTop;
        frames.append(frame);
    }
    m_frames = std::move(frames);
    return *m_frames;
}
