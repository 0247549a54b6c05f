/*
 * Finds conflict regions by their marker lines and rewrites a text with one of them resolved. A
 * region is kept as line indexes, and `find` and `resolve` split with the same `conflictLines`, so
 * the indexes mean the same lines in both. Pass `resolve` the text the region was found in; once
 * one region is resolved, the indexes of later ones no longer fit the result and `find` must run
 * again.
 */
#include "text/conflict_region.h"

namespace {

const QString openMarker = QStringLiteral("<<<<<<<");
const QString baseMarker = QStringLiteral("|||||||");
const QString closeMarker = QStringLiteral(">>>>>>>");
const QString separatorLine = QStringLiteral("=======");

QList<QStringView> conflictLines(QStringView text)
{
    // The lines are views into `text`, which must outlive them. What follows the last break
    // becomes a line even when empty, so that `resolve` gets a final break back when it joins.
    QList<QStringView> lines;
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) != u'\n' || (at > 0 && text.at(at - 1) == u'\r'))
            continue;
        lines.append(text.sliced(from, at - from));
        from = at + 1;
    }
    lines.append(text.sliced(from));
    return lines;
}

// Blanks within a line: tabs and the space separators, never line breaks.
bool isLineBlank(QChar unit)
{
    return unit == u'\t' || unit.category() == QChar::Separator_Space;
}

QStringView trimmed(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isLineBlank(text.at(from)))
        ++from;
    while (to > from && isLineBlank(text.at(to - 1)))
        --to;
    return text.sliced(from, to - from);
}

// The label of a marker line: the marker alone, or followed by a space.
std::optional<QString> markerLabel(QStringView line, const QString& marker)
{
    if (!line.startsWith(marker))
        return std::nullopt;
    const QStringView rest = line.sliced(marker.size());
    // Eight "<" in a row are no marker. A marker without a label gives an empty string, which
    // still counts as a match, unlike `nullopt`.
    if (!rest.isEmpty() && rest.front() != u' ')
        return std::nullopt;
    return trimmed(rest).toString();
}

bool isSeparator(QStringView line)
{
    return line == separatorLine || trimmed(line) == separatorLine;
}

} // namespace

QList<ConflictRegion> ConflictRegion::find(QStringView text)
{
    QList<ConflictRegion> regions;
    if (!text.contains(openMarker))
        return regions;
    const QList<QStringView> lines = conflictLines(text);
    qsizetype index = 0;
    while (index < lines.size()) {
        const std::optional<QString> current = markerLabel(lines.at(index), openMarker);
        if (!current) {
            ++index;
            continue;
        }
        ConflictRegion region{index, std::nullopt, -1, -1, *current, QString()};
        // An unfinished region is dropped and the scan resumes on the next line, so an opening
        // marker met inside it can start a region of its own.
        qsizetype next = index + 1;
        for (qsizetype at = index + 1; at < lines.size(); ++at) {
            const QStringView line = lines.at(at);
            if (markerLabel(line, openMarker))
                break;
            // Order decides what a line means: before the separator a closing marker is plain
            // content, and after it a second "=======" is.
            if (region.separator < 0) {
                if (!region.ancestorMarker && markerLabel(line, baseMarker))
                    region.ancestorMarker = at;
                else if (isSeparator(line))
                    region.separator = at;
                continue;
            }
            if (const std::optional<QString> incoming = markerLabel(line, closeMarker)) {
                region.end = at;
                region.incomingLabel = *incoming;
                regions.append(region);
                next = at + 1;
                break;
            }
        }
        index = next;
    }
    return regions;
}

QString ConflictRegion::resolve(QStringView text, const ConflictRegion& region, ConflictChoice choice)
{
    QList<QStringView> lines = conflictLines(text);
    if (region.end >= lines.size())
        return text.toString();
    // The ancestor's lines, when there are any, are left out whatever the choice.
    const qsizetype currentEnd = region.ancestorMarker.value_or(region.separator);
    const QList<QStringView> current = lines.mid(region.start + 1, currentEnd - region.start - 1);
    const QList<QStringView> incoming = lines.mid(region.separator + 1, region.end - region.separator - 1);
    QList<QStringView> kept;
    switch (choice) {
    case ConflictChoice::current:
        kept = current;
        break;
    case ConflictChoice::incoming:
        kept = incoming;
        break;
    case ConflictChoice::both:
        kept = current + incoming;
        break;
    }
    lines.remove(region.start, region.end - region.start + 1);
    for (qsizetype at = 0; at < kept.size(); ++at)
        lines.insert(region.start + at, kept.at(at));
    QString joined;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        // Breaks go between lines only, so a text without a final break gains none.
        if (at > 0)
            joined.append(u'\n');
        joined.append(lines.at(at));
    }
    return joined;
}
