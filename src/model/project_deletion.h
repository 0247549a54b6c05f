#pragma once

#include "model/stage.h"
#include "model/task_deletion.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class ModelContext;
class Project;

// Deleting a project so that it can be brought back: the project, its live
// tasks (with their planned days and file rows) and its claim on its time
// entries, which outlive it without a project.
namespace ProjectDeletion {

// The project as plain values; it refers to no model object, so it stays valid
// after the deletion has been saved. Its remote, cached requests and review
// records are not kept.
struct Snapshot {
    explicit Snapshot(const Project& project);

    QUuid id;
    QString name;
    std::optional<QUuid> categoryID;
    Stage stage;
    QString detail;
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;
    QString closingNote;
    std::optional<double> sortIndex;
    bool isUnseen;
    std::optional<QString> source;
    bool filesUpgrades;
    // One per live task, in the project's task order.
    QList<TaskDeletion::Snapshot> tasks;
    // The ids of the project's live time entries.
    QList<QUuid> entries;
};

// Deletes the project (its tasks, remote, cached requests and reviews go with
// it) and saves; returns the snapshot whether or not the save succeeded.
Snapshot remove(Project& project, ModelContext& context);

// Makes the project again, then its tasks, and gives it back its time entries,
// saving along the way. While the project's deletion record is still stored it
// gets its old id back; otherwise a fresh one, which its tasks follow.
Project* restore(const Snapshot& snapshot, ModelContext& context);

} // namespace ProjectDeletion
