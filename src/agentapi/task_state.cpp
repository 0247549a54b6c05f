/*
 * Captures a task as plain values so that a change can be undone later. A state is taken before
 * the change; revert takes a second one afterwards, along with the tasks that appeared in the
 * project meanwhile. The function it returns compares the present tasks with those later states
 * and calls restore only if nobody has edited them since. Tasks are looked up by id each time, as
 * they may be gone by then.
 */
#include "agentapi/task_state.h"

#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/id_lookup.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/project_task.h"
#include "model/task_deletion.h"
#include "platform/store/model_context.h"

#include <algorithm>

namespace {

QList<TaskState::Day> liveDays(const ProjectTask& task)
{
    QList<TaskState::Day> days;
    for (const PlannedDay* day : task.livePlannedDays())
        days.append({day->day(), day->index()});
    // Sorted by day so that two lists of the same plans compare equal whatever order the task
    // returns them in.
    std::ranges::stable_sort(days, {}, &TaskState::Day::day);
    return days;
}

} // namespace

TaskState::TaskState(const ProjectTask& task)
    : id(task.id()), title(task.title()), note(task.note()), column(task.column()), sortIndex(task.sortIndex()),
      priority(task.priority()), nextKindRaw(task.nextKindRaw()), due(task.due()), repeatsEvery(task.repeatsEvery()),
      isUnseen(task.isUnseen()), days(liveDays(task))
{
    if (const Project* project = task.project()) {
        projectID = project->id();
        // Remembers the ids of all live tasks in the project; spawnedTaskIDs later treats any live
        // task not in this set as new.
        for (const ProjectTask* sibling : project->liveTasks())
            siblings.insert(sibling->id());
    }
}

QList<QUuid> TaskState::spawnedTaskIDs(const ModelContext& context) const
{
    QList<QUuid> spawned;
    // Without a project, or when it can no longer be found, there is nothing to compare and the
    // list stays empty.
    if (const Project* project = fetchProject(projectID, context)) {
        for (const ProjectTask* task : project->liveTasks()) {
            if (!siblings.contains(task->id()))
                spawned.append(task->id());
        }
    }
    return spawned;
}

bool TaskState::restore(ModelContext& context, const QList<QUuid>& removing, const Calendar& calendar) const
{
    for (const QUuid& spawnedID : removing) {
        // A task that is already gone is passed over.
        if (ProjectTask* spawned = fetchTask(spawnedID, context))
            TaskDeletion::remove(*spawned, context, nullptr);
    }
    ProjectTask* task = fetchTask(id, context);
    if (!task)
        return false;
    // If the old project no longer exists, the task stays where it is and only its own values are
    // put back.
    if (Project* project = fetchProject(projectID, context); project && task->project() != project)
        BenchActions::moveToProject(*task, *project);
    task->setTitle(title);
    task->setNote(note);
    // Column and sort index are set after the move between projects, so the captured values are
    // the ones that stand.
    task->setColumn(column);
    task->setSortIndex(sortIndex);
    task->setPriority(priority);
    task->setNextKindRaw(nextKindRaw);
    task->setDue(due);
    task->setRepeatsEvery(repeatsEvery);
    task->setIsUnseen(isUnseen);
    // Plans that already match are left alone instead of being removed and made again.
    if (liveDays(*task) != days) {
        for (PlannedDay* day : task->livePlannedDays())
            context.remove(day);
        for (const Day& wanted : days) {
            // Where the task has a plan for that day, only its index is set, so the day does not
            // get a second one.
            if (PlannedDay* existing = task->plannedDay(wanted.day, calendar)) {
                existing->setIndex(wanted.index);
                continue;
            }
            auto made = ModelObject::make<PlannedDay>(wanted.day, calendar, wanted.index);
            made->setTask(task);
            context.insert(made);
        }
    }
    (void)saveBench(context);
    return true;
}

bool TaskState::sameEdits(const TaskState& other) const
{
    // The unseen mark and the siblings are left out: someone looking at the task, or adding
    // another to the project, is no edit that should block a revert.
    return id == other.id && projectID == other.projectID && title == other.title && note == other.note &&
           column == other.column && sortIndex == other.sortIndex && priority == other.priority &&
           nextKindRaw == other.nextKindRaw && due == other.due && repeatsEvery == other.repeatsEvery &&
           days == other.days;
}

AgentChanges::Revert TaskState::revert(TaskState before, const ProjectTask& changed, ModelContext& context,
                                       Calendar calendar)
{
    // Must be taken once the change is complete, or the change itself would later look like
    // somebody's edit.
    const TaskState after(changed);
    QList<TaskState> spawned;
    for (const QUuid& spawnedID : before.spawnedTaskIDs(context)) {
        if (const ProjectTask* task = fetchTask(spawnedID, context))
            spawned.append(TaskState(*task));
    }
    // The context is held by reference and has to outlive the returned function; the states and
    // the calendar are its own copies.
    return [before = std::move(before), after, spawned, &context, calendar]() -> std::optional<QString> {
        if (const ProjectTask* task = fetchTask(after.id, context); task && !TaskState(*task).sameEdits(after))
            return AgentChanges::editedSince(task->title());
        QList<QUuid> removing;
        for (const TaskState& made : spawned) {
            const ProjectTask* task = fetchTask(made.id, context);
            if (!task)
                continue;
            // The ids are only gathered in this loop, so one edited task stops the revert before
            // anything has been removed.
            if (!TaskState(*task).sameEdits(made))
                return AgentChanges::editedSince(task->title());
            removing.append(made.id);
        }
        before.restore(context, removing, calendar);
        // An empty result means the revert went through; a text is the reason it was refused.
        return std::nullopt;
    };
}

Project* TaskState::fetchProject(const std::optional<QUuid>& id, const ModelContext& context)
{
    // The leading colons reach the free function; without them the call would find this member
    // again and recurse without end.
    return ::fetchProject(id, context);
}

ProjectTask* TaskState::fetchTask(const QUuid& id, const ModelContext& context)
{
    return fetchWithId<ProjectTask>(id, context);
}
