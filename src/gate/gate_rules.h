#pragma once

#include "gate/gate_subject.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Calendar;

// What the gate knows about a change at one moment, and what follows from it:
// whether the merge is open, and the sentences that say where the change
// stands. Built afresh for every answer.
struct GateRules {
    GateSubject subject;
    // Files the gate lists for the change.
    qint64 fileCount = 0;
    // Read keys recorded for the change that belong to files the gate lists
    // (ReviewRecord::readCount).
    qint64 readCount = 0;
    // The repository's review checklist.
    QStringList checklist;
    std::function<bool(const QString&)> isTicked;
    // The cooling-off period; 0 or less means none.
    qint64 coolingHours = 0;
    std::optional<CIState> checksState;
    std::optional<QString> failingCheck;
    // Commits on the local head branch the forge has not seen.
    qint64 unpushed = 0;
    QDateTime now;

    // Open, fresher than the cooling-off period.
    bool isCooling() const;
    // Open, ready, read in full, checklist ticked, past cooling off, mergeable
    // and no check failing.
    bool canMerge() const;
    // One sentence naming where the change stands; a finished change's date in
    // the calendar given.
    QString statusLine(const Calendar& calendar) const;
    // How the cooling-off period stands.
    QString coolingLine() const;
};
