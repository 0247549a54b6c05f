/*
 * Turns the gate's file list and a review record into the numbers and sentence the side column
 * shows. ReadTally::of makes one pass over the files, and asks carryOverSentence for text when the
 * record names an earlier head.
 */
#include "gate/read_tally.h"

#include "model/review_record.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ReadTally ReadTally::of(const QList<GateFile>& files, const ReviewRecord& record)
{
    ReadTally tally;
    const QStringList read = record.readFileIDs();
    QStringList ids;
    for (const GateFile& file : files) {
        ids.append(file.id);
        // Appended in the order of `files`, so pip i belongs to file i.
        tally.pips.append(read.contains(file.id));
    }
    tally.readCount = record.readCount(ids);
    tally.fileCount = files.size();
    if (const std::optional<QString> from = record.carriedFromOid())
        tally.carryOver = carryOverSentence(files, record.priorReadFileIDs(), *from);
    return tally;
}

QString ReadTally::carryOverSentence(const QList<GateFile>& files, const std::optional<QStringList>& priorReads,
                                     const QString& carriedFrom)
{
    const QString opening = u"The branch moved since "_s + carriedFrom.left(7);
    // Absent prior reads count as none, which leads to the "fresh read" sentence below, as does an
    // empty file list.
    const qsizetype carried =
        priorReads
            ? std::ranges::count_if(
                  files, [&](const GateFile& file) { return file.namesContent && priorReads->contains(file.id); })
            : 0;
    if (carried == 0)
        return opening + u" \u2014 every file needs a fresh read. The checklist carried over."_s;
    // With 5 files of which 2 carried, fresh is 3: "2 files you read are unchanged, so their reads
    // carry. 3 files are new or different, and need reading."
    const qsizetype fresh = files.size() - carried;
    QString sentence = opening + u". "_s;
    sentence += carried == 1 ? u"1 file you read is unchanged, so its read carries. "_s
                             : u"%1 files you read are unchanged, so their reads carry. "_s.arg(carried);
    if (fresh == 0)
        sentence += u"Nothing else changed."_s;
    else if (fresh == 1)
        sentence += u"1 file is new or different, and needs reading."_s;
    else
        sentence += u"%1 files are new or different, and need reading."_s.arg(fresh);
    return sentence + u" The checklist carried over."_s;
}
