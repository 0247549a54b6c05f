#pragma once

#include "text/line_hunk.h"
#include "text/text_lines.h"
#include "text/text_range.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <optional>
#include <utility>

// Everything a unified, inline view of a line diff needs: the blocks of
// change, the display rows at which the removed old lines appear among the new
// lines, the old line number of every unchanged new line and, for changed
// lines, the part that really changed.
//
// A display row is one line of the view. Every new line is one row; the
// removed old lines of a hunk take `oldCount` rows just above new line
// `newStart`, or after the last new line when `newStart` is `newCount`.
struct UnifiedDiff {
    QList<LineHunk> hunks;
    qint64 newCount = 0;
    // Hunks that remove lines: `newStart` to `oldCount`.
    QHash<qint64, qint64> gaps;
    QList<qint64> hunkRows;
    // 0-based old line to the changed part of that removed line.
    QHash<qint64, TextRange> removedEmphasis;
    // 0-based new line to the changed part of that added line.
    QHash<qint64, TextRange> addedEmphasis;
    qint64 totalRows = 0;

    // The diff of two empty texts.
    UnifiedDiff() = default;
    UnifiedDiff(const TextLines& oldText, const TextLines& newText);

    // The display row of a 0-based new line.
    qint64 newRow(qint64 line) const;
    // The 1-based old line number of a 0-based new line the hunks keep; none
    // for an added line or one past the end. Worked out from the hunks, so a
    // diff of a large text keeps nothing line by line.
    std::optional<qint64> oldNumber(qint64 line) const;

    // The blocks of change, in order, from a shortest edit script. Lines are
    // equal when they are canonically equivalent.
    static QList<LineHunk> lineHunks(const QList<QStringView>& oldLines, const QList<QStringView>& newLines);

    // The changed parts of a removed line and the added line paired with it,
    // by a scan of their common start and end; nothing when the lines are
    // equal or share less than a third.
    static std::optional<std::pair<TextRange, TextRange>> emphasis(QStringView oldLine, QStringView newLine);

    friend bool operator==(const UnifiedDiff&, const UnifiedDiff&) = default;

private:
    // The last hunk that starts at or before a new line, if any.
    std::optional<qsizetype> hunkFrom(qint64 line) const;

    // For each hunk, the old lines removed by it and all before it, and how
    // far its new lines and all before it moved the lines after them.
    QList<qint64> m_removedThrough;
    QList<qint64> m_shiftThrough;
};
