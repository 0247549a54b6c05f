/*
 * Parts a text from its line breaks and joins them again. `read` makes each "\r\n" pair a plain
 * "\n" and flags, for each line feed, whether it was a pair; `write` gives evenly broken text its
 * one break, and for mixed text diffs the lines as read against the new ones to hand the flags on.
 * The endings `write` returns belong to the text just written, so they are the ones the next write
 * needs.
 */
#include "code/workspace/line_endings.h"

#include "text/unified_diff.h"

#include <algorithm>

namespace {

const QString lineFeed = QStringLiteral("\n");
const QString carriageReturnLineFeed = QStringLiteral("\r\n");

} // namespace

LineEndings::LineEndings(QString ending) : m_majority(std::move(ending)) {}

// Three flags with two true make "\r\n" the majority. Text and flags are kept only when both
// breaks occur, so an empty `m_carriageReturns` is how `write` knows that the breaks are even.
LineEndings::LineEndings(QString lines, std::vector<bool> carriageReturns)
{
    const auto pairs = qsizetype(std::ranges::count(carriageReturns, true));
    const auto feeds = qsizetype(carriageReturns.size()) - pairs;
    m_majority = pairs > feeds ? carriageReturnLineFeed : lineFeed;
    if (pairs > 0 && feeds > 0) {
        m_lines = std::move(lines);
        m_carriageReturns = std::move(carriageReturns);
    }
}

LineEndings::Text LineEndings::read(QString text)
{
    if (!text.contains(carriageReturnLineFeed))
        return {std::move(text), LineEndings()};
    const QStringView whole(text);
    QString lines;
    lines.reserve(text.size());
    std::vector<bool> carriageReturns;
    qsizetype from = 0;
    for (qsizetype feed; (feed = text.indexOf(u'\n', from)) >= 0; from = feed + 1) {
        // "a\r\nb\n" gives the lines "a\nb\n" and the flags true, false. `feed > from` stops an
        // empty line from looking back past its own start.
        const bool pair = feed > from && whole[feed - 1] == u'\r';
        lines.append(whole.sliced(from, feed - from - (pair ? 1 : 0)));
        lines.append(u'\n');
        carriageReturns.push_back(pair);
    }
    lines.append(whole.sliced(from));
    // `lines` is copied here, since the return below moves it out.
    LineEndings endings(lines, std::move(carriageReturns));
    return {std::move(lines), std::move(endings)};
}

LineEndings::Text LineEndings::write(const QString& text) const
{
    if (m_carriageReturns.empty()) {
        QString written = text;
        if (m_majority != lineFeed)
            written.replace(u'\n', m_majority);
        return {std::move(written), *this};
    }
    // The lines as read are found among the lines to write: those kept, and
    // those changed in place, keep their breaks.
    const QList<QStringView> oldLines = QStringView(m_lines).split(u'\n');
    const QList<QStringView> newLines = QStringView(text).split(u'\n');
    const qsizetype feeds = newLines.size() - 1;
    std::vector<bool> carriageReturns(size_t(feeds), m_majority == carriageReturnLineFeed);
    const auto keep = [&](qint64 oldFrom, qint64 newFrom, qint64 newTo) {
        for (qint64 line = newFrom; line < std::min<qint64>(newTo, feeds); ++line) {
            // The last line as read had no break of its own.
            if (const qint64 old = oldFrom + line - newFrom; old < qint64(m_carriageReturns.size()))
                carriageReturns[line] = m_carriageReturns[old];
        }
    };
    qint64 oldAt = 0;
    qint64 newAt = 0;
    for (const LineHunk& hunk : UnifiedDiff::lineHunks(oldLines, newLines)) {
        // Lines between hunks pair up one to one. Where one old line became three, the first takes
        // its flag and the other two stay with the majority.
        keep(oldAt, newAt, hunk.newStart);
        // A line changed where it stood is still that line.
        keep(hunk.oldStart, hunk.newStart, hunk.newStart + std::min(hunk.oldCount, hunk.newCount));
        oldAt = hunk.oldStart + hunk.oldCount;
        newAt = hunk.newStart + hunk.newCount;
    }
    keep(oldAt, newAt, newLines.size());

    QString written;
    written.reserve(text.size() + qsizetype(std::ranges::count(carriageReturns, true)));
    for (qsizetype line = 0; line < newLines.size(); ++line) {
        written.append(newLines[line]);
        if (line < feeds)
            written.append(carriageReturns[line] ? carriageReturnLineFeed : lineFeed);
    }
    return {std::move(written), LineEndings(text, std::move(carriageReturns))};
}
