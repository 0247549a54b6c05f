#pragma once

#include "gate/diff_line.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// One hunk of a file's unified diff: its header and its numbered lines.
struct DiffHunk {
    // The hunk's place in the file, from 0.
    qint64 id = 0;
    // The whole header line, "@@" included.
    QString header;
    qint64 oldStart = 1;
    qint64 newStart = 1;
    QList<DiffLine> lines;

    // Reads every hunk of one file's diff text. Never fails: lines before the
    // first header are skipped, a line with an unknown mark reads as context,
    // and a hunk runs to the next header or the end of the text whatever its
    // header counts say.
    static QList<DiffHunk> parse(QStringView text);
    // The old and new start of a header such as "@@ -a,b +c,d @@ section";
    // 1 for a start the header does not give.
    static std::pair<qint64, qint64> headerStarts(QStringView header);

    // How many lines the header announces that the hunk does not hold: a hunk
    // cut short, as in a truncated patch, holds fewer than it announces.
    qint64 missingLines() const;

    friend bool operator==(const DiffHunk&, const DiffHunk&) = default;
};
