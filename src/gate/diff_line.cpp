/*
 * Walks a hunk's lines once and lays them out as left and right pairs, finishing each run of
 * changes before it goes on to the next line.
 */
#include "gate/diff_line.h"

QList<DiffLine::SplitRow> DiffLine::splitRows(const QList<DiffLine>& lines)
{
    QList<SplitRow> rows;
    qsizetype i = 0;
    while (i < lines.size()) {
        if (lines[i].kind == Kind::context) {
            rows.append({lines[i], lines[i]});
            ++i;
            continue;
        }
        const qsizetype deletionsStart = i;
        while (i < lines.size() && lines[i].kind == Kind::deletion)
            ++i;
        const qsizetype additionsStart = i;
        while (i < lines.size() && lines[i].kind == Kind::addition)
            ++i;
        // Two deletions followed by one addition give max(2, 1) = 2 rows, the second with an empty
        // right side. An addition that comes before a deletion closes its own run first, so those
        // two never share a row.
        const qsizetype deletions = additionsStart - deletionsStart;
        const qsizetype additions = i - additionsStart;
        for (qsizetype k = 0; k < std::max(deletions, additions); ++k) {
            SplitRow row;
            if (k < deletions)
                row.left = lines[deletionsStart + k];
            if (k < additions)
                row.right = lines[additionsStart + k];
            rows.append(std::move(row));
        }
    }
    return rows;
}
