#pragma once

#include <QList>
#include <QString>

#include <optional>

// One numbered line of a file's unified diff.
struct DiffLine {
    enum class Kind { context, addition, deletion };

    struct SplitRow;

    // The line's place among all lines of the file's diff, from 0 across hunks.
    qint64 id = 0;
    Kind kind = Kind::context;
    // Without the mark in the first column.
    QString text;
    std::optional<qint64> oldNumber;
    std::optional<qint64> newNumber;

    // One hunk's lines side by side: context on both sides, and in each run of
    // changes the removed lines paired in order with the added lines right
    // after them, the longer side's surplus against an empty side.
    static QList<SplitRow> splitRows(const QList<DiffLine>& lines);

    friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

// A pair of lines side by side: the old line on the left, the new on the
// right; a side without a line is empty.
struct DiffLine::SplitRow {
    std::optional<DiffLine> left;
    std::optional<DiffLine> right;
    friend bool operator==(const SplitRow&, const SplitRow&) = default;
};
