#pragma once

#include "forge/merge_message.h"
#include "gate/gate_file.h"
#include "gate/gate_subject.h"
#include "model/gate_note.h"

#include <QList>
#include <QString>

#include <optional>

class ModelContext;
class Project;
class ReviewRecord;

// What the gate keeps of a reading and what it hands on from it: the merge
// commit's reading facts and the summary of the notes that goes to the Code
// section.
struct GateReading {
    // The change's record among the project's live ones, whatever head it was
    // read at; made and inserted, unsaved, when there is none.
    static ReviewRecord& findOrCreateRecord(ModelContext& context, Project& project, const GateSubject& subject);
    // The facts of the merge commit's reading trailer, counted over the files
    // the gate lists, so keys of files that left the change count for nothing.
    static ReadRecord readRecord(const ReviewRecord& record, const QList<GateFile>& files, const QString& reader,
                                 const QString& headRefOid);
    // "From my read of #12 in Tavrin: " and each note's place and text on one
    // line; none without notes.
    static std::optional<QString> readSummary(const QList<GateNote>& notes, const GateSubject& subject);
    // The full name of this computer's user, else the login name; the reader
    // of a merge when no forge login reaches the repository.
    static QString localReader();
};
