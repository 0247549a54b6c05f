/*
 * Diffs each side against the base line by line, sorts both lists of hunks into one and walks it
 * once from the top. Hunks that touch the same base lines form a group, and each group yields our
 * lines, their lines or a conflict block, with the untouched base lines copied in between. The
 * pieces gather as views of lines and are joined only at the end, so the split texts must outlive
 * the list.
 */
#include "text/three_way_merge.h"

#include "text/canonical_text.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <algorithm>

namespace ThreeWayMerge {

namespace {

// One block of change against the base, from either side.
struct Change {
    LineHunk hunk;
    bool ours = false;

    qint64 start() const { return hunk.oldStart; }
    qint64 end() const { return hunk.oldStart + hunk.oldCount; }
};

QList<Change> sortedChanges(const TextLines& base, const TextLines& ours, const TextLines& theirs)
{
    QList<Change> changes;
    for (const LineHunk& hunk : UnifiedDiff::lineHunks(base.lines(), ours.lines()))
        changes.append(Change{hunk, true});
    for (const LineHunk& hunk : UnifiedDiff::lineHunks(base.lines(), theirs.lines()))
        changes.append(Change{hunk, false});
    // On equal starts the shorter base range comes first, so an insertion precedes a replacement
    // at the same line. The walk relies on ascending starts.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.start() != b.start() ? a.start() < b.start() : a.end() < b.end();
    });
    return changes;
}

bool sameLines(const QList<QStringView>& a, const QList<QStringView>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), CanonicalText::equal);
}

} // namespace

Result merge(const QString& base, const QString& ours, const QString& theirs, QStringView theirLabel)
{
    // With one side unchanged, or both alike, the answer is a whole text, kept exactly as it is.
    if (CanonicalText::equal(ours, theirs))
        return {ours, 0};
    if (CanonicalText::equal(ours, base))
        return {theirs, 0};
    if (CanonicalText::equal(theirs, base))
        return {ours, 0};

    const TextLines baseLines(base);
    const TextLines ourLines(ours);
    const TextLines theirLines(theirs);
    const QList<QStringView>& b = baseLines.lines();
    const QList<QStringView>& o = ourLines.lines();
    const QList<QStringView>& t = theirLines.lines();
    const QList<Change> changes = sortedChanges(baseLines, ourLines, theirLines);

    Result result;
    // The output holds views: the closing marker lives as long as they do.
    const QString closing = QStringLiteral(">>>>>>> ") + theirLabel.toString();
    QList<QStringView> output;
    qint64 cursor = 0;
    qint64 ourShift = 0;
    qint64 theirShift = 0;
    for (qsizetype next = 0; next < changes.size();) {
        // Changes that overlap in the base, or start at the same base line,
        // form one group; a change that starts where the group ends does not.
        const qint64 groupStart = changes[next].start();
        qint64 groupEnd = changes[next].end();
        qint64 ourDelta = 0;
        qint64 theirDelta = 0;
        bool hasOurs = false;
        bool hasTheirs = false;
        do {
            const Change& change = changes[next];
            groupEnd = std::max(groupEnd, change.end());
            (change.ours ? ourDelta : theirDelta) += change.hunk.newCount - change.hunk.oldCount;
            (change.ours ? hasOurs : hasTheirs) = true;
            ++next;
        } while (next < changes.size() && (changes[next].start() < groupEnd || changes[next].start() == groupStart));

        output.append(b.sliced(cursor, groupStart - cursor));
        const QList<QStringView> ourSide = o.sliced(groupStart + ourShift, groupEnd - groupStart + ourDelta);
        const QList<QStringView> theirSide = t.sliced(groupStart + theirShift, groupEnd - groupStart + theirDelta);
        if (!hasTheirs || sameLines(ourSide, theirSide)) {
            output.append(ourSide);
        } else if (!hasOurs) {
            output.append(theirSide);
        } else {
            ++result.conflicts;
            output.append(u"<<<<<<< Your changes");
            output.append(ourSide);
            output.append(u"=======");
            output.append(theirSide);
            output.append(closing);
        }
        ourShift += ourDelta;
        theirShift += theirDelta;
        cursor = groupEnd;
    }
    output.append(b.sliced(cursor));

    // One extra unit per line covers the joining line feeds and a final one.
    qsizetype length = output.size();
    for (const QStringView line : std::as_const(output))
        length += line.size();
    result.text.reserve(length);
    for (qsizetype index = 0; index < output.size(); ++index) {
        if (index > 0)
            result.text.append(u'\n');
        result.text.append(output[index]);
    }
    // The split drops a final line feed, so it is decided anew: theirs settles it, unless theirs
    // is empty.
    const bool endsWithLineFeed =
        theirs.isEmpty() ? TextLines::endsWithLineFeed(ours) : TextLines::endsWithLineFeed(theirs);
    if (!result.text.isEmpty() && endsWithLineFeed)
        result.text.append(u'\n');
    return result;
}

} // namespace ThreeWayMerge
