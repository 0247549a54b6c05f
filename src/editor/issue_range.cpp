/*
 * Turns an issue's line and columns, counted from 1, into a stretch of UTF-16 units counted from
 * 0, held within the lines it names, and then widens that to whole characters. A span that is
 * incomplete, empty or reversed falls back to the column alone or to the line.
 */
#include "editor/issue_range.h"

#include <algorithm>

namespace {

bool isNamePart(QChar unit)
{
    return unit.isLetterOrNumber() || unit == u'_' || unit == u'$';
}

std::optional<TextRange> unitRange(const SyntaxIssue& issue, QStringView text, const QList<qsizetype>& lineStarts)
{
    const auto lines = qsizetype(lineStarts.size());
    // The end of a line, before its line feed.
    auto lineEnd = [&](qsizetype line) { return line + 1 < lines ? lineStarts.at(line + 1) - 1 : text.size(); };
    // Must come before the lookups below, which need an existing line.
    if (issue.line < 1 || issue.line > lines)
        return std::nullopt;
    const qsizetype start = lineStarts.at(issue.line - 1);
    const qsizetype end = lineEnd(issue.line - 1);
    if (issue.column && issue.endLine && issue.endColumn && *issue.endLine >= issue.line && *issue.endLine <= lines) {
        // For a line from 10 to 18, columns 3 to 6 give 12 to 15, the end column not included.
        // Column 50 is held at 18.
        const qsizetype from = std::min<qsizetype>(end, start + std::max(*issue.column - 1, 0));
        const qsizetype to = std::min<qsizetype>(lineEnd(*issue.endLine - 1),
                                                 lineStarts.at(*issue.endLine - 1) + std::max(*issue.endColumn - 1, 0));
        if (from < to)
            return TextRange{from, to - from};
    }
    if (start >= end)
        return std::nullopt;
    if (!issue.column || *issue.column < 1) {
        qsizetype first = start;
        while (first < end && (text.at(first).isSpace()))
            ++first;
        if (first == end)
            return std::nullopt;
        return TextRange{first, end - first};
    }
    // A column past the end marks the last unit: 17 for a line from 10 to 18. The line is not
    // empty here, so that unit exists.
    const qsizetype at = std::min<qsizetype>(end - 1, start + *issue.column - 1);
    if (!isNamePart(text.at(at)))
        return TextRange{at, 1};
    // Extends forwards only: a column in the middle of a name marks the rest of it.
    qsizetype past = at + 1;
    while (past < end && isNamePart(text.at(past)))
        ++past;
    return TextRange{at, past - at};
}

} // namespace

std::optional<TextRange> issueRange(const SyntaxIssue& issue, QStringView text, const QList<qsizetype>& lineStarts,
                                    const GraphemeBounds& characters)
{
    // A lone combining mark has no width of its own to underline: the
    // character it belongs to is marked.
    const std::optional<TextRange> units = unitRange(issue, text, lineStarts);
    return units ? std::optional(characters.widened(*units)) : std::nullopt;
}
