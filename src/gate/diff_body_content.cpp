/*
 * Turns a patch into rows: `DiffHunk::parse` yields the hunks, and each adds its header, its line
 * rows and, where lines are lacking, a cut band. Rows refer to lines by id, which `lineAt` uses as
 * an index into `lines`. `addRuns` reads the finished rows, not the patch, so one patch can give
 * different runs in the two layouts.
 */
#include "gate/diff_body_content.h"

DiffBodyContent DiffBodyContent::of(QStringView patch, DiffMode mode)
{
    DiffBodyContent content;
    content.hunks = DiffHunk::parse(patch);
    for (qsizetype h = 0; h < content.hunks.size(); ++h) {
        const DiffHunk& hunk = content.hunks.at(h);
        // Ids count on from one hunk to the next, so appending in hunk order puts each line at the
        // index equal to its id.
        content.lines.append(hunk.lines);
        content.rows.append({Row::Kind::header, h});
        const qsizetype firstRow = content.rows.size();
        switch (mode) {
        case DiffMode::unified:
            for (const DiffLine& line : hunk.lines)
                content.rows.append({Row::Kind::unified, h, line.id, line.id});
            break;
        case DiffMode::split:
            for (const DiffLine::SplitRow& pair : DiffLine::splitRows(hunk.lines))
                content.rows.append({Row::Kind::split, h, pair.left ? pair.left->id : -1,
                                     pair.right ? pair.right->id : -1});
            break;
        }
        content.addRuns(firstRow);
        if (hunk.missingLines() > 0)
            content.rows.append({Row::Kind::cut, h});
    }
    return content;
}

DiffLine::Kind DiffBodyContent::kindOf(const Row& row) const
{
    if (const DiffLine* right = lineAt(row.right); right && right->kind == DiffLine::Kind::addition)
        return DiffLine::Kind::addition;
    if (const DiffLine* left = lineAt(row.left); left && left->kind == DiffLine::Kind::deletion)
        return DiffLine::Kind::deletion;
    return DiffLine::Kind::context;
}

// The runs of one hunk's rows, from `firstRow` to the end: runs never cross a
// hunk's edge.
void DiffBodyContent::addRuns(qsizetype firstRow)
{
    std::optional<Run> open;
    for (qsizetype r = firstRow; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        const DiffLine::Kind kind = kindOf(row);
        if (open && open->kind == kind) {
            open->end = row.id();
            continue;
        }
        if (open)
            runs.append(*open);
        open.reset();
        if (kind != DiffLine::Kind::context)
            open = Run{row.id(), row.id(), kind};
    }
    if (open)
        runs.append(*open);
}

QSet<qint64> DiffBodyContent::runEdges() const
{
    QSet<qint64> edges;
    for (const Run& run : runs) {
        edges.insert(run.start);
        edges.insert(run.end);
    }
    return edges;
}
