#pragma once

#include "model/next_kind.h"
#include "model/priority.h"
#include "model/task_column.h"
#include "tasks/choice_chips.h"

#include <QList>
#include <QString>

#include <optional>

// The labels and choice rows that the task card, the inline editor and the
// task modal share.
namespace TaskLabels {

struct Repeat {
    int days;
    QString label;
};

// High, medium, low: the order of the priority chips.
QList<Priority> priorities();
// "HIGH", "MED", "LOW".
QString priorityTitle(Priority priority);
QList<ChoiceChips::Choice> priorityChoices();

// To do, in progress, in review, done: the board's columns, as the chips stand.
QList<TaskColumn> boardColumns();
// The column's head; the backlog reads as To do.
QString columnTitle(TaskColumn column);
QList<ChoiceChips::Choice> columnChoices();

// Do, decide, dated, blocked: the kinds a person picks.
QList<NextKind> pickedKinds();
QList<ChoiceChips::Choice> kindChoices();

// Daily, weekly, fortnightly, monthly.
QList<Repeat> repeats();
// "DAILY" and the like, or "EVERY n DAYS".
QString repeatLabel(int days);
// "NO", then one chip per repeat.
QList<ChoiceChips::Choice> repeatChoices();

} // namespace TaskLabels
