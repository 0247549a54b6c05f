/*
 * Measures rows by counting columns instead of laying out text. The constructor derives the column
 * limit from the width, then adds up row heights into `m_tops`, which holds one entry more than
 * there are rows. `rowRect` and `rowAt` read that list, and `marks` turns runs into stretches of
 * it. The static text functions expand tabs and choose line breaks; heights and hit tests both go
 * through `wrapStarts`, so they agree on where lines break.
 */
#include "gate/diff_body_geometry.h"

#include "ui/status_colors.h"

#include <QHash>

#include <algorithm>
#include <cmath>

DiffBodyGeometry::DiffBodyGeometry(const DiffBodyContent& content, DiffMode mode, Metrics metrics)
    : m_metrics(metrics), m_mode(mode)
{
    // With width 800, scale 1 and advance 8, a unified cell is 800 - 140 - 12 = 648 wide and holds
    // 81 columns; a split cell is 400 - 54 - 12 = 334 and holds 41.
    const double cell =
        (mode == DiffMode::unified ? m_metrics.width : halfWidth()) - codeLeft() - codePadding;
    m_columns = std::max<qsizetype>(1, qsizetype(std::floor(cell / std::max(1.0, m_metrics.advance))));
    const auto lineRows = [&](qint64 id) -> qsizetype {
        const DiffLine* line = content.lineAt(id);
        // A line that fits skips building its shown text. This needs `shownColumns` to count tabs
        // exactly as `shownText` expands them. An absent line still takes one line's height.
        if (!line || shownColumns(line->text) <= m_columns)
            return 1;
        QList<qsizetype> offsets;
        return wrapStarts(shownText(line->text, &offsets)).size();
    };
    m_tops.reserve(content.rows.size() + 1);
    double y = 0;
    for (const DiffBodyContent::Row& row : content.rows) {
        m_tops.append(y);
        switch (row.kind) {
        case DiffBodyContent::Row::Kind::header:
        case DiffBodyContent::Row::Kind::cut:
            y += m_metrics.lineHeight + 2 * bandPaddingY;
            break;
        case DiffBodyContent::Row::Kind::unified:
            y += linesHeight(lineRows(row.left));
            break;
        case DiffBodyContent::Row::Kind::split:
            y += linesHeight(std::max(lineRows(row.left), lineRows(row.right)));
            break;
        }
    }
    m_tops.append(y);
}

QRectF DiffBodyGeometry::rowRect(qsizetype row) const
{
    // The last entry of `m_tops` is a bottom and starts no row; a default-built geometry has no
    // entries, so every row gives an empty rectangle.
    if (row < 0 || row + 1 >= m_tops.size())
        return {};
    return QRectF(0, m_tops.at(row), m_metrics.width, m_tops.at(row + 1) - m_tops.at(row));
}

qsizetype DiffBodyGeometry::rowAt(double y) const
{
    if (m_tops.size() < 2)
        return 0;
    // A point on a shared edge belongs to the lower row: with tops 0, 20, 40, a `y` of 20 gives
    // row 1, and 40 gives 2, the row count.
    const auto bottoms = m_tops.cbegin() + 1;
    return std::upper_bound(bottoms, m_tops.cend(), y) - bottoms;
}

double DiffBodyGeometry::codeLeft() const
{
    return m_mode == DiffMode::unified ? signLeft() + signWidth * m_metrics.scale : numberBox();
}


double DiffBodyGeometry::linesHeight(qsizetype lines) const
{
    // Spacing stands between lines, not after the last: three lines of 16 with spacing 2 take 52,
    // though `linePitch` is 18.
    return double(lines) * m_metrics.lineHeight + double(lines - 1) * m_metrics.lineSpacing;
}

qsizetype DiffBodyGeometry::shownOffsetAt(QPointF inCell, QStringView shown) const
{
    const QList<qsizetype> starts = wrapStarts(shown);
    // Points above or below the text fall to the first or last wrapped line.
    const qsizetype line =
        std::clamp<qsizetype>(qsizetype(std::floor(inCell.y() / linePitch())), 0, starts.size() - 1);
    const qsizetype end = line + 1 < starts.size() ? starts.at(line + 1) : shown.size();
    // Rounds to the nearest column edge: 26 at an advance of 10 gives column 3. The minimum below
    // keeps a point right of the text at its line's end.
    const qsizetype column = std::max<qsizetype>(0, std::lround(inCell.x() / std::max(1.0, m_metrics.advance)));
    return std::min(starts.at(line) + column, end);
}

QList<ScrollMark> DiffBodyGeometry::marks(const DiffBodyContent& content, Theme theme) const
{
    // Runs name their ends by line id, so one pass over the rows finds where those ids stand;
    // keeping just the edge ids ties the hash's size to the runs.
    const QSet<qint64> edges = content.runEdges();
    QHash<qint64, qsizetype> edgeRows;
    for (qsizetype r = 0; r < content.rows.size(); ++r) {
        const DiffBodyContent::Row& row = content.rows.at(r);
        if (row.isLine() && edges.contains(row.id()))
            edgeRows.insert(row.id(), r);
    }
    QList<ScrollMark> marks;
    marks.reserve(content.runs.size());
    for (const DiffBodyContent::Run& run : content.runs) {
        const auto start = edgeRows.constFind(run.start);
        const auto end = edgeRows.constFind(run.end);
        if (start == edgeRows.cend() || end == edgeRows.cend())
            continue;
        marks.append({rowRect(*start).top(), rowRect(*end).bottom(),
                      run.kind == DiffLine::Kind::addition ? themeGreen(theme) : themeRed(theme)});
    }
    return marks;
}

qsizetype DiffBodyGeometry::shownColumns(QStringView text)
{
    qsizetype columns = 0;
    // A tab reaches the next stop, so its width depends on its column: at column 5 it adds 3, at
    // column 4 a full 4.
    for (const QChar c : text)
        columns += c == u'\t' ? tabWidth - columns % tabWidth : 1;
    return columns;
}

QString DiffBodyGeometry::shownText(QStringView text, QList<qsizetype>* offsets)
{
    offsets->clear();
    if (!text.contains(u'\t'))
        return text.toString();
    QString shown;
    shown.reserve(text.size() + tabWidth);
    offsets->reserve(text.size() + 1);
    for (const QChar c : text) {
        // Recorded before the character is added, so it is where the character starts: "a", tab,
        // "b" gives 0, 1, 4 and, with the end, 5.
        offsets->append(shown.size());
        if (c == u'\t')
            shown.append(QString(tabWidth - shown.size() % tabWidth, u' '));
        else
            shown.append(c);
    }
    offsets->append(shown.size());
    return shown;
}

QList<qsizetype> DiffBodyGeometry::wrapStarts(QStringView shown, qsizetype columns)
{
    QList<qsizetype> starts{0};
    qsizetype start = 0;
    while (shown.size() - start > columns) {
        // Blanks that open the line, such as an indent, are no place to
        // break: the line would show nothing else.
        qsizetype firstWord = start;
        while (firstWord < shown.size() && shown.at(firstWord) == u' ')
            ++firstWord;
        // Searches back from the limit for a blank to break after: "ab cde" in 4 columns breaks at
        // 3, the blank staying on the first line. The loop's condition keeps `start + columns`
        // inside the text.
        qsizetype next = start + columns;
        while (next > firstWord && shown.at(next - 1) != u' ')
            --next;
        // No blank lies between the first word's start and the limit, so the word itself is cut:
        // two blanks and "abcdef" in 4 columns break at 4, not after the indent.
        if (next <= firstWord) {
            next = start + columns;
            if (shown.at(next).isLowSurrogate() && shown.at(next - 1).isHighSurrogate())
                ++next;
        }
        starts.append(next);
        start = next;
    }
    return starts;
}
