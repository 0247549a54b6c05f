#include "gate/diff_hunk.h"

#include <algorithm>

namespace {

// The start and count a header gives for one side; what it leaves out is
// absent.
struct HunkRange {
    std::optional<qint64> start;
    std::optional<qint64> count;
};

// The leading decimal digits of `text` as a number; none when there are none
// or they do not fit.
std::optional<qint64> leadingNumber(QStringView text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.first(digits).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The old and new ranges of a hunk header: the pieces before the first "@"
// after the opening "@@", each "-" or "+" piece overriding the one before.
std::pair<HunkRange, HunkRange> headerRanges(QStringView header)
{
    QStringView rest = header.sliced(std::min<qsizetype>(2, header.size()));
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0)
        rest = rest.first(at);
    std::pair<HunkRange, HunkRange> ranges;
    for (QStringView piece : rest.tokenize(u' ', Qt::SkipEmptyParts)) {
        HunkRange* side = piece.startsWith(u'-') ? &ranges.first : piece.startsWith(u'+') ? &ranges.second : nullptr;
        const std::optional<qint64> start = leadingNumber(piece.sliced(1));
        if (!side || !start)
            continue;
        side->start = start;
        const qsizetype comma = piece.indexOf(u',');
        side->count = comma < 0 ? std::nullopt : leadingNumber(piece.sliced(comma + 1));
    }
    return ranges;
}

} // namespace

std::pair<qint64, qint64> DiffHunk::headerStarts(QStringView header)
{
    const auto [oldRange, newRange] = headerRanges(header);
    return {oldRange.start.value_or(1), newRange.start.value_or(1)};
}

QList<DiffHunk> DiffHunk::parse(QStringView text)
{
    QList<DiffHunk> hunks;
    std::optional<DiffHunk> open;
    qint64 nextOld = 0;
    qint64 nextNew = 0;
    qint64 nextID = 0;
    for (QStringView piece : text.tokenize(u'\n')) {
        if (piece.startsWith(u"@@")) {
            if (open)
                hunks.append(std::move(*open));
            const auto [oldStart, newStart] = headerStarts(piece);
            open = DiffHunk{hunks.size(), piece.toString(), oldStart, newStart, {}};
            nextOld = oldStart;
            nextNew = newStart;
            continue;
        }
        if (!open || piece.startsWith(u'\\'))
            continue;
        DiffLine line{.id = nextID++};
        const QChar mark = piece.isEmpty() ? u' ' : piece.front();
        if (!piece.isEmpty())
            line.text = piece.sliced(1).toString();
        if (mark == u'+') {
            line.kind = DiffLine::Kind::addition;
            line.newNumber = nextNew++;
        } else if (mark == u'-') {
            line.kind = DiffLine::Kind::deletion;
            line.oldNumber = nextOld++;
        } else {
            line.oldNumber = nextOld++;
            line.newNumber = nextNew++;
        }
        open->lines.append(std::move(line));
    }
    if (open)
        hunks.append(std::move(*open));
    return hunks;
}

qint64 DiffHunk::missingLines() const
{
    const auto [oldRange, newRange] = headerRanges(header);
    // A count left out of the header means one line.
    const qint64 oldHeld =
        std::ranges::count_if(lines, [](const DiffLine& line) { return line.oldNumber.has_value(); });
    const qint64 newHeld =
        std::ranges::count_if(lines, [](const DiffLine& line) { return line.newNumber.has_value(); });
    return std::max({qint64(0), oldRange.count.value_or(1) - oldHeld, newRange.count.value_or(1) - newHeld});
}
