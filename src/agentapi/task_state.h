#pragma once

#include "agentapi/agent_changes.h"
#include "model/priority.h"
#include "model/task_column.h"
#include "platform/calendar.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class ModelContext;
class Project;
class ProjectTask;

// A task's editable state, taken by a route before it changes the task, so
// that the change can be taken back: the fields, the project, the planned days,
// and the project's tasks at the time, to tell which tasks the change spawned
// (the next repeat of a finished repeating task). Values only, no model objects.
struct TaskState {
    struct Day {
        QDateTime day;
        double index = 0;
        friend bool operator==(const Day&, const Day&) = default;
    };

    explicit TaskState(const ProjectTask& task);

    QUuid id;
    std::optional<QUuid> projectID;
    QString title;
    QString note;
    TaskColumn column;
    double sortIndex = 0;
    Priority priority;
    QString nextKindRaw;
    std::optional<QDateTime> due;
    std::optional<int> repeatsEvery;
    bool isUnseen = false;
    QList<Day> days; // by day, earliest first
    QSet<QUuid> siblings;

    // The live tasks of the project that were not there at the capture, in the
    // project's order.
    QList<QUuid> spawnedTaskIDs(const ModelContext& context) const;
    // Deletes the spawned tasks, then puts the task back as captured and saves.
    // False when the task no longer exists.
    bool restore(ModelContext& context, const QList<QUuid>& removing, const Calendar& calendar) const;

    // Whether the other state holds the same edits: everything a restore puts
    // back except the unseen mark, which changes when the user only looks.
    bool sameEdits(const TaskState& other) const;

    // What a task-changing route hands to the log once it has saved: puts
    // `before` back, unless the task or a task the change spawned has been
    // edited since the route left `changed` as it is now.
    static AgentChanges::Revert revert(TaskState before, const ProjectTask& changed, ModelContext& context,
                                       Calendar calendar);

    static Project* fetchProject(const std::optional<QUuid>& id, const ModelContext& context);
    static ProjectTask* fetchTask(const QUuid& id, const ModelContext& context);
};
