#pragma once

#include "model/priority.h"
#include "model/task_column.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class ModelContext;
class ProjectTask;
class QUndoStack;

// Deleting a task so that an undo brings it back whole: its attributes, its
// place in its project, its planned days and its attached files.
namespace TaskDeletion {

// Everything needed to make the task again, as plain values: it refers to no
// model object, so it stays valid after the deletion has been saved.
struct Snapshot {
    struct Day {
        QUuid id;
        QDateTime day;
        double index = 0;
        friend bool operator==(const Day&, const Day&) = default;
    };
    // A file row; the bytes stay on disk in the folder named by `id`.
    struct File {
        QUuid id;
        QString name;
        qint64 bytes = 0;
        QString sha256;
        QDateTime createdAt;
        friend bool operator==(const File&, const File&) = default;
    };

    explicit Snapshot(const ProjectTask& task);

    QUuid id;
    std::optional<QUuid> projectID;
    QString title;
    QString note;
    TaskColumn column;
    Priority priority;
    QString nextKindRaw;
    std::optional<QDateTime> due;
    QDateTime createdAt;
    double sortIndex = 0;
    bool isUnseen = false;
    std::optional<QString> source;
    std::optional<int> repeatsEvery;
    std::optional<QString> issueRef;
    std::optional<QString> upgradeKey;
    std::optional<QString> branchName;
    std::optional<QDateTime> plannedFor;
    double plannedIndex = 0;
    QList<Day> days;
    QList<File> files;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Deletes the task with its planned days and file rows (their bytes stay on
// disk for the undo) and saves. With an undo stack, pushes "Delete Task",
// whether or not the save succeeded.
void remove(ProjectTask& task, ModelContext& context, QUndoStack* undoStack);

// Makes the task again in its project and saves. While the task's deletion
// record is still stored every id comes back; otherwise the task, its days
// and its file rows are new objects and each file's folder moves to its new id.
// None, with nothing changed, when the project is gone.
ProjectTask* restore(const Snapshot& snapshot, ModelContext& context);

} // namespace TaskDeletion
