#include "text/unified_diff.h"

#include "text/canonical_text.h"
#include "text/edit_script.h"

#include <algorithm>
#include <vector>

namespace {

// Above this many pairs of middle lines, a pair of middles that shares few
// lines is shown as one replaced block instead of being searched.
constexpr qint64 largestSearchedPairs = 40'000'000;

// Gives each distinct line an id, counting from 0 in order of first
// appearance. Canonically equivalent lines share an id.
class LineInterner {
public:
    explicit LineInterner(qsizetype expected) { m_ids.reserve(expected); }

    qint32 idOf(QStringView line)
    {
        QStringView key = line;
        if (std::optional<QString> form = CanonicalText::recomposed(line)) {
            m_forms.push_back(std::move(*form));
            key = m_forms.back();
        }
        const auto found = m_ids.constFind(key);
        if (found != m_ids.cend())
            return *found;
        const auto id = qint32(m_ids.size());
        m_ids.insert(key, id);
        return id;
    }

    qint32 size() const { return qint32(m_ids.size()); }

private:
    QHash<QStringView, qint32> m_ids;
    // NFC forms that keys point into; a moved QString keeps its buffer.
    std::vector<QString> m_forms;
};

// How many distinct lines occur in both middles. The old middle is interned
// first, so the old lines are exactly the ids below `oldDistinct`.
qint64 sharedLineCount(const std::vector<qint32>& newIds, qint32 oldDistinct)
{
    std::vector<bool> seen(oldDistinct);
    qint64 count = 0;
    for (const qint32 id : newIds) {
        if (id < oldDistinct && !seen[id]) {
            seen[id] = true;
            ++count;
        }
    }
    return count;
}

} // namespace

QList<LineHunk> UnifiedDiff::lineHunks(const QList<QStringView>& oldLines, const QList<QStringView>& newLines)
{
    const qint64 oldTotal = oldLines.size();
    const qint64 newTotal = newLines.size();
    const qint64 shorter = std::min(oldTotal, newTotal);
    qint64 prefix = 0;
    while (prefix < shorter && CanonicalText::equal(oldLines[prefix], newLines[prefix]))
        ++prefix;
    qint64 suffix = 0;
    while (suffix < shorter - prefix &&
           CanonicalText::equal(oldLines[oldTotal - 1 - suffix], newLines[newTotal - 1 - suffix]))
        ++suffix;

    const qint64 oldMiddle = oldTotal - prefix - suffix;
    const qint64 newMiddle = newTotal - prefix - suffix;
    if (oldMiddle == 0 && newMiddle == 0)
        return {};
    const LineHunk wholeMiddle{prefix, oldMiddle, prefix, newMiddle};
    if (oldMiddle == 0 || newMiddle == 0)
        return {wholeMiddle};

    LineInterner interner(oldMiddle + newMiddle);
    std::vector<qint32> oldIds;
    oldIds.reserve(oldMiddle);
    for (qint64 i = 0; i < oldMiddle; ++i)
        oldIds.push_back(interner.idOf(oldLines[prefix + i]));
    const qint32 oldDistinct = interner.size();
    std::vector<qint32> newIds;
    newIds.reserve(newMiddle);
    for (qint64 j = 0; j < newMiddle; ++j)
        newIds.push_back(interner.idOf(newLines[prefix + j]));

    if (oldMiddle * newMiddle > largestSearchedPairs &&
        sharedLineCount(newIds, oldDistinct) < std::min(oldMiddle, newMiddle) / 4)
        return {wholeMiddle};

    // One hunk holds a run of removals and the run of insertions at the same point.
    const EditScript script = EditScript::shortest(oldIds, newIds);
    QList<LineHunk> hunks;
    qint64 i = 0;
    qint64 j = 0;
    for (;;) {
        while (i < oldMiddle && j < newMiddle && !script.removed[i] && !script.inserted[j]) {
            ++i;
            ++j;
        }
        if (i >= oldMiddle && j >= newMiddle)
            break;
        qint64 oldEnd = i;
        while (oldEnd < oldMiddle && script.removed[oldEnd])
            ++oldEnd;
        qint64 newEnd = j;
        while (newEnd < newMiddle && script.inserted[newEnd])
            ++newEnd;
        hunks.append(LineHunk{prefix + i, oldEnd - i, prefix + j, newEnd - j});
        i = oldEnd;
        j = newEnd;
    }
    return hunks;
}

std::optional<std::pair<TextRange, TextRange>> UnifiedDiff::emphasis(QStringView oldLine, QStringView newLine)
{
    const qsizetype oldLength = oldLine.size();
    const qsizetype newLength = newLine.size();
    const qsizetype shorter = std::min(oldLength, newLength);
    qsizetype prefix = 0;
    while (prefix < shorter && oldLine[prefix] == newLine[prefix])
        ++prefix;
    qsizetype suffix = 0;
    if (oldLength > prefix) {
        const qsizetype limit = std::min(oldLength, newLength) - prefix;
        while (suffix < limit && oldLine[oldLength - 1 - suffix] == newLine[newLength - 1 - suffix])
            ++suffix;
    }

    const qsizetype common = prefix + suffix;
    const qsizetype longest = std::max(oldLength, newLength);
    // Lines that share less than a third read as wholly changed.
    if (longest == 0 || 3 * common < longest)
        return std::nullopt;
    if (oldLength - common <= 0 && newLength - common <= 0)
        return std::nullopt;
    return std::pair{TextRange{prefix, oldLength - common}, TextRange{prefix, newLength - common}};
}

UnifiedDiff::UnifiedDiff(const TextLines& oldText, const TextLines& newText)
    // A text diffed against its very characters has no hunks to look for.
    : hunks(oldText.holds(newText.text()) ? QList<LineHunk>() : lineHunks(oldText.lines(), newText.lines())),
      newCount(newText.lineCount())
{
    // A hunk pairs its removed and added lines in order; extra lines on either side stay unpaired.
    for (const LineHunk& hunk : std::as_const(hunks)) {
        const QList<QStringView>& oldLines = oldText.lines();
        const QList<QStringView>& newLines = newText.lines();
        if (hunk.oldCount > 0)
            gaps.insert(hunk.newStart, hunk.oldCount);
        for (qint64 k = 0; k < std::min(hunk.oldCount, hunk.newCount); ++k) {
            if (const auto changed = emphasis(oldLines[hunk.oldStart + k], newLines[hunk.newStart + k])) {
                removedEmphasis.insert(hunk.oldStart + k, changed->first);
                addedEmphasis.insert(hunk.newStart + k, changed->second);
            }
        }
    }

    hunkRows.reserve(hunks.size());
    m_removedThrough.reserve(hunks.size());
    m_shiftThrough.reserve(hunks.size());
    qint64 removed = 0;
    qint64 shift = 0;
    for (const LineHunk& hunk : std::as_const(hunks)) {
        hunkRows.append(hunk.newStart + removed);
        removed += hunk.oldCount;
        shift += hunk.newCount - hunk.oldCount;
        m_removedThrough.append(removed);
        m_shiftThrough.append(shift);
    }
    totalRows = newCount + removed;
}

std::optional<qsizetype> UnifiedDiff::hunkFrom(qint64 line) const
{
    const auto after = std::upper_bound(hunks.cbegin(), hunks.cend(), line,
                                        [](qint64 at, const LineHunk& hunk) { return at < hunk.newStart; });
    if (after == hunks.cbegin())
        return std::nullopt;
    return after - hunks.cbegin() - 1;
}

qint64 UnifiedDiff::newRow(qint64 line) const
{
    const std::optional<qsizetype> hunk = hunkFrom(line);
    return line + (hunk ? m_removedThrough.at(*hunk) : 0);
}

std::optional<qint64> UnifiedDiff::oldNumber(qint64 line) const
{
    if (line < 0 || line >= newCount)
        return std::nullopt;
    const std::optional<qsizetype> hunk = hunkFrom(line);
    if (!hunk)
        return line + 1;
    const LineHunk& from = hunks.at(*hunk);
    if (line < from.newStart + from.newCount)
        return std::nullopt;
    return line - m_shiftThrough.at(*hunk) + 1;
}
