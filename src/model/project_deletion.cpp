#include "model/project_deletion.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/id_lookup.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/project_task.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/tombstone.h"
#include "platform/store/model_context.h"

#include <QSet>

namespace {

// Removes the project's pending deletion record; whether there was one.
bool takeBackDeletionRecord(const QUuid& id, ModelContext& context)
{
    const auto records = context.fetch<Tombstone>(
        StoreRequest{.predicate = StorePredicate::equal(QStringLiteral("recordID"), id), .limit = 1});
    if (!records || records->isEmpty())
        return false;
    context.remove(records->first());
    return true;
}

// A project deletion leaves its tasks' file rows to the next launch's clearing,
// so a restore in the same run still finds them. Those rows stay as they are,
// and their items leave the task's snapshot, so every file keeps exactly one row.
QList<TaskFile*> takeStoredFiles(TaskDeletion::Snapshot& task, const ModelContext& context)
{
    QList<QUuid> ids;
    for (const TaskDeletion::Snapshot::File& file : task.files)
        ids.append(file.id);
    const QList<TaskFile*> stored =
        fetchWithAnyId<TaskFile>(QStringLiteral("id"), ids, context).value_or(QList<TaskFile*>{});
    QSet<QUuid> storedIds;
    for (const TaskFile* file : stored)
        storedIds.insert(file->id());
    task.files.removeIf([&storedIds](const TaskDeletion::Snapshot::File& file) { return storedIds.contains(file.id); });
    return stored;
}

void restoreTask(TaskDeletion::Snapshot task, const Project& project, ModelContext& context)
{
    task.projectID = project.id();
    const QList<TaskFile*> storedFiles = takeStoredFiles(task, context);
    ProjectTask* restored = TaskDeletion::restore(task, context);
    if (!restored)
        return;
    // The task may have come back under a new id.
    for (TaskFile* file : storedFiles)
        file->setTaskID(restored->id());
}

} // namespace

ProjectDeletion::Snapshot::Snapshot(const Project& project)
    : id(project.id()), name(project.name()),
      categoryID(project.category() ? std::optional(project.category()->id()) : std::nullopt), stage(project.stage()),
      detail(project.detail()), createdAt(project.createdAt()), completedAt(project.completedAt()),
      closingNote(project.closingNote()), sortIndex(project.sortIndex()), isUnseen(project.isUnseen()),
      source(project.source()), filesUpgrades(project.filesUpgrades())
{
    for (const ProjectTask* task : project.liveTasks())
        tasks.append(TaskDeletion::Snapshot(*task));
    for (const TimeEntry* entry : project.liveTimeEntries())
        entries.append(entry->id());
}

ProjectDeletion::Snapshot ProjectDeletion::remove(Project& project, ModelContext& context)
{
    Snapshot snapshot(project);
    context.remove(&project);
    (void)saveBench(context);
    return snapshot;
}

Project* ProjectDeletion::restore(const Snapshot& snapshot, ModelContext& context)
{
    const bool deletionPending = takeBackDeletionRecord(snapshot.id, context);
    auto made = ModelObject::make<Project>(snapshot.name, fetchCategory(snapshot.categoryID, context), snapshot.stage,
                                           snapshot.detail, QDateTime::currentDateTimeUtc(), std::nullopt, QString());
    if (deletionPending)
        made->setId(snapshot.id);
    made->setCreatedAt(snapshot.createdAt);
    made->setCompletedAt(snapshot.completedAt);
    made->setClosingNote(snapshot.closingNote);
    made->setSortIndex(snapshot.sortIndex);
    made->setIsUnseen(snapshot.isUnseen);
    made->setSource(snapshot.source);
    made->setFilesUpgrades(snapshot.filesUpgrades);
    Project* project = context.insert(made);
    // The project is stored before any of its tasks comes back.
    (void)saveBench(context);

    for (const TaskDeletion::Snapshot& task : snapshot.tasks)
        restoreTask(task, *project, context);

    for (TimeEntry* entry :
         fetchWithAnyId<TimeEntry>(QStringLiteral("id"), snapshot.entries, context).value_or(QList<TimeEntry*>{}))
        entry->assign(project);
    (void)saveBench(context);
    return project;
}
