#include "model/task_deletion.h"

#include "model/bench_save.h"
#include "model/id_lookup.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "model/tombstone.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"
#include "platform/uuid_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

#include <utility>

namespace {

// The rows of the task's attached files, in store order; none when the store
// has no such rows or the task is in no context.
QList<TaskFile*> fileRows(const ProjectTask& task)
{
    ModelContext* context = task.modelContext();
    if (!context)
        return {};
    return context
        ->fetch<TaskFile>(StoreRequest{.predicate = StorePredicate::equal(QStringLiteral("taskID"), task.id())})
        .value_or(QList<TaskFile*>{});
}

// Deletes and saves; returns what an undo needs.
TaskDeletion::Snapshot deleteTask(ProjectTask& task, ModelContext& context)
{
    TaskDeletion::Snapshot snapshot(task);
    // The bytes stay on disk, where an undo finds them again.
    for (TaskFile* file : fileRows(task))
        context.remove(file);
    if (Project* project = task.project()) {
        QList<ProjectTask*> tasks = project->tasks();
        tasks.removeIf([&snapshot](const ProjectTask* other) { return other->id() == snapshot.id; });
        project->setTasks(tasks);
    }
    context.remove(&task);
    (void)saveBench(context);
    return snapshot;
}

// The undo stack's entry for one deletion. It is pushed after the deletion has
// happened, so the redo that pushing performs has nothing left to do. Later
// redos delete the task that the last undo made again, found by its id.
class DeleteTaskCommand : public QUndoCommand {
public:
    DeleteTaskCommand(ModelContext& context, TaskDeletion::Snapshot snapshot)
        : QUndoCommand(QCoreApplication::translate("TaskDeletion", "Delete Task")), m_context(&context),
          snapshot_(std::move(snapshot))
    {}

    void undo() override
    {
        ProjectTask* restored = m_context ? TaskDeletion::restore(snapshot_, *m_context) : nullptr;
        if (!restored) {
            // Nothing came back, so there is nothing to redo: the stack drops the entry.
            setObsolete(true);
            return;
        }
        restoredID_ = restored->id();
    }

    void redo() override
    {
        if (std::exchange(alreadyDeleted_, false))
            return;
        ProjectTask* task = restoredTask();
        if (!task) {
            setObsolete(true);
            return;
        }
        snapshot_ = deleteTask(*task, *m_context);
    }

private:
    ProjectTask* restoredTask() const { return m_context ? fetchWithId<ProjectTask>(restoredID_, *m_context) : nullptr; }

    QPointer<ModelContext> m_context;
    TaskDeletion::Snapshot snapshot_;
    QUuid restoredID_;
    bool alreadyDeleted_ = true;
};

} // namespace

TaskDeletion::Snapshot::Snapshot(const ProjectTask& task)
    : id(task.id()), projectID(task.project() ? std::optional(task.project()->id()) : std::nullopt),
      title(task.title()), note(task.note()), column(task.column()), priority(task.priority()),
      nextKindRaw(task.nextKindRaw()), due(task.due()), createdAt(task.createdAt()), sortIndex(task.sortIndex()),
      isUnseen(task.isUnseen()), source(task.source()), repeatsEvery(task.repeatsEvery()), issueRef(task.issueRef()),
      upgradeKey(task.upgradeKey()), branchName(task.branchName()), plannedFor(task.plannedFor()),
      plannedIndex(task.plannedIndex())
{
    for (const PlannedDay* day : task.livePlannedDays())
        days.append(Day{day->id(), day->day(), day->index()});
    for (const TaskFile* file : fileRows(task))
        files.append(File{file->id(), file->name(), file->bytes(), file->sha256(), file->createdAt()});
}

void TaskDeletion::remove(ProjectTask& task, ModelContext& context, QUndoStack* undoStack)
{
    Snapshot snapshot = deleteTask(task, context);
    if (undoStack)
        undoStack->push(new DeleteTaskCommand(context, std::move(snapshot)));
}

ProjectTask* TaskDeletion::restore(const Snapshot& snapshot, ModelContext& context)
{
    if (!snapshot.projectID)
        return nullptr;
    Project* project = fetchProject(snapshot.projectID, context);
    if (!project)
        return nullptr;

    QList<QUuid> restoring{snapshot.id};
    for (const Snapshot::Day& day : snapshot.days)
        restoring.append(day.id);
    for (const Snapshot::File& file : snapshot.files)
        restoring.append(file.id);
    bool reuseIDs = false;
    for (Tombstone* tombstone :
         fetchWithAnyId<Tombstone>(QStringLiteral("recordID"), restoring, context).value_or(QList<Tombstone*>{})) {
        reuseIDs = reuseIDs || tombstone->recordID() == snapshot.id;
        context.remove(tombstone);
    }

    auto made = ModelObject::make<ProjectTask>(snapshot.title, snapshot.note, snapshot.column, snapshot.priority,
                                               NextKind::doIt, snapshot.due, snapshot.createdAt, snapshot.sortIndex);
    if (reuseIDs)
        made->setId(snapshot.id);
    made->setNextKindRaw(snapshot.nextKindRaw);
    made->setIsUnseen(snapshot.isUnseen);
    made->setSource(snapshot.source);
    made->setRepeatsEvery(snapshot.repeatsEvery);
    made->setIssueRef(snapshot.issueRef);
    made->setUpgradeKey(snapshot.upgradeKey);
    made->setBranchName(snapshot.branchName);
    made->setPlannedFor(snapshot.plannedFor);
    made->setPlannedIndex(snapshot.plannedIndex);
    ProjectTask* task = context.insert(made);
    // Appends the task to the end of the project's tasks.
    task->setProject(project);

    const Calendar calendar = Calendar::current();
    for (const Snapshot::Day& item : snapshot.days) {
        auto day = ModelObject::make<PlannedDay>(item.day, calendar, item.index);
        if (reuseIDs)
            day->setId(item.id);
        context.insert(day)->setTask(task);
    }
    for (const Snapshot::File& item : snapshot.files) {
        auto file = ModelObject::make<TaskFile>(task->id(), item.name, item.bytes, item.sha256, item.createdAt);
        if (reuseIDs) {
            file->setId(item.id);
        } else {
            // A folder that is missing or whose new place is taken stays put;
            // the row comes back all the same.
            (void)QDir(TaskAttachments::root()).rename(uuidText(item.id), uuidText(file->id()));
        }
        context.insert(file);
    }

    (void)saveBench(context);
    return task;
}
