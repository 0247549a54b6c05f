#pragma once

#include "gate/gate_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ReviewRecord;

// How far the reading of a change has come, as the side column's count, pips
// and carry-over sentence tell it.
struct ReadTally {
    // Read keys of files the change lists; a key left behind by a file that
    // has since gone stands in for nothing, as in the merge rules.
    qsizetype readCount = 0;
    qsizetype fileCount = 0;
    // One per file in the gate's order: whether it is read.
    QList<bool> pips;
    // Present while the reading was carried over from an earlier head.
    std::optional<QString> carryOver;

    // At least one file, and every one read.
    bool isComplete() const { return fileCount > 0 && readCount >= fileCount; }

    static ReadTally of(const QList<GateFile>& files, const ReviewRecord& record);
    // What became of the reads made at `carriedFrom`: only files whose key
    // names their content and was read there count as carried.
    static QString carryOverSentence(const QList<GateFile>& files, const std::optional<QStringList>& priorReads,
                                     const QString& carriedFrom);

    friend bool operator==(const ReadTally&, const ReadTally&) = default;
};
