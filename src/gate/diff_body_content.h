#pragma once

#include "gate/diff_hunk.h"
#include "gate/diff_mode.h"

#include <QList>
#include <QSet>
#include <QStringView>

// What the diff body lays out for one file's patch in one layout: for each
// hunk a header band, its rows and, when the patch stops inside it, a band
// that says so; and the runs of added and removed rows that the scroller
// marks. Built once per file and layout, so drawing only reads it.
struct DiffBodyContent {
    struct Row {
        enum class Kind { header, cut, unified, split };

        Kind kind = Kind::unified;
        // The hunk the row belongs to, by its place in `hunks`.
        qsizetype hunk = 0;
        // The ids of the lines it shows, -1 for none. A unified row shows one
        // line and holds it on both sides; a split row holds the old line on
        // the left and the new one on the right. Bands hold none.
        qint64 left = -1;
        qint64 right = -1;

        bool isLine() const { return kind == Kind::unified || kind == Kind::split; }
        // The new line's id, else the old line's, else -1.
        qint64 id() const { return right >= 0 ? right : left; }

        friend bool operator==(const Row&, const Row&) = default;
    };

    // A stretch of consecutive rows of one kind of change within one hunk,
    // by the ids of its first and last rows.
    struct Run {
        qint64 start = 0;
        qint64 end = 0;
        DiffLine::Kind kind = DiffLine::Kind::addition;

        friend bool operator==(const Run&, const Run&) = default;
    };

    QList<DiffHunk> hunks;
    // Every line of the file's diff, at the index of its id.
    QList<DiffLine> lines;
    QList<Row> rows;
    QList<Run> runs;

    static DiffBodyContent of(QStringView patch, DiffMode mode);

    // An addition row when its new line is added, a deletion row when its old
    // line is removed, else context: a removed line paired with an added one
    // counts as added.
    DiffLine::Kind kindOf(const Row& row) const;
    const DiffLine* lineAt(qint64 id) const { return id >= 0 && id < lines.size() ? &lines.at(id) : nullptr; }
    // The ids of every run's first and last rows.
    QSet<qint64> runEdges() const;
    // How many lines the hunk of a cut band lacks.
    qint64 missingLines(const Row& row) const { return hunks.at(row.hunk).missingLines(); }

private:
    void addRuns(qsizetype firstRow);
};
