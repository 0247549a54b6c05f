#include "model/bench_actions.h"

#include "model/bench_save.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>

namespace BenchActions {

namespace {

// Where a new order value goes among the other entries of a list: past the
// last, before the first, or directly above the entry at `at`.
struct Slot {
    TaskPlacement::Kind kind = TaskPlacement::Kind::end;
    qsizetype at = 0;
};

template <class Item> Slot slotFor(const TaskPlacement& placement, const QList<Item*>& others)
{
    if (placement.kind() != TaskPlacement::Kind::before)
        return {placement.kind()};
    for (qsizetype i = 0; i < others.size(); ++i)
        if (others[i]->id() == placement.anchor()->id())
            return {TaskPlacement::Kind::before, i};
    // Above a task of another list, or one that has gone: the end of this list.
    return {};
}

// One step past an end, or the mean of the two neighbours. None when that value
// would equal a neighbour's: the halving has run out of precision, or the
// neighbours already share a value.
std::optional<double> valueAt(const QList<double>& values, Slot slot)
{
    const auto unlessTaken = [](double value, std::initializer_list<double> neighbours) -> std::optional<double> {
        if (std::ranges::find(neighbours, value) != neighbours.end())
            return std::nullopt;
        return value;
    };
    switch (slot.kind) {
    case TaskPlacement::Kind::end:
        return values.isEmpty() ? 1.0 : unlessTaken(values.last() + 1.0, {values.last()});
    case TaskPlacement::Kind::top:
        return values.isEmpty() ? 0.0 : unlessTaken(values.first() - 1.0, {values.first()});
    case TaskPlacement::Kind::before: {
        const double above = values[slot.at];
        if (slot.at == 0)
            return unlessTaken(above - 1.0, {above});
        const double below = values[slot.at - 1];
        return unlessTaken(std::midpoint(below, above), {below, above});
    }
    }
    return std::nullopt;
}

struct Placed {
    double value;
    bool renumbered; // the other entries got new values to make room
};

// The order value for `placement` among `others` (in list order, the moving
// entry left out), read through `valueOf`. When there is no room left at that
// spot, the others are first rewritten 1, 2, 3, … in their present order
// through `setValue`: whole numbers always leave room between and beyond them.
template <class Item, class Read, class Write>
Placed placeAmong(const QList<Item*>& others, const TaskPlacement& placement, Read valueOf, Write setValue)
{
    QList<double> values;
    values.reserve(others.size());
    for (const Item* item : others)
        values.append(valueOf(*item));
    const Slot slot = slotFor(placement, others);
    if (const std::optional<double> value = valueAt(values, slot))
        return {*value, false};
    for (qsizetype i = 0; i < others.size(); ++i) {
        values[i] = double(i + 1);
        setValue(*others[i], values[i]);
    }
    return {*valueAt(values, slot), true};
}

template <class Item> void dropById(QList<Item*>& list, const Item& item)
{
    list.removeIf([&item](const Item* other) { return other->id() == item.id(); });
}

QList<PlannedDay*> plansLeaving(const ProjectTask& task, const QDateTime& day, const Leaving& leaving,
                                const Calendar& calendar)
{
    switch (leaving.kind()) {
    case Leaving::Kind::day:
        if (calendar.isSameDay(leaving.date(), day))
            return {};
        if (PlannedDay* plan = task.plannedDay(leaving.date(), calendar))
            return {plan};
        return {};
    case Leaving::Kind::everyOtherDay: {
        QList<PlannedDay*> plans = task.livePlannedDays();
        plans.removeIf([&](const PlannedDay* plan) { return calendar.isSameDay(plan->day(), day); });
        return plans;
    }
    case Leaving::Kind::nothing:
        return {};
    }
    return {};
}

} // namespace

bool moveTask(ProjectTask& task, TaskColumn column, const TaskPlacement& placement)
{
    Project* project = task.project();
    if (!project || placement.isAbove(task))
        return false;
    QList<ProjectTask*> others = project->tasksInColumn(column);
    dropById(others, task);
    const Placed placed = placeAmong(
        others, placement, [](const ProjectTask& t) { return t.sortIndex(); },
        [](ProjectTask& t, double value) { t.setSortIndex(value); });
    if (!placed.renumbered && task.column() == column && task.sortIndex() == placed.value)
        return false;
    task.setColumn(column);
    task.setSortIndex(placed.value);
    return true;
}

bool toggleDone(ProjectTask& task)
{
    return moveTask(task, task.column() == TaskColumn::done ? TaskColumn::todo : TaskColumn::done);
}

bool sendToReview(const QString& branchName, Project& project)
{
    for (ProjectTask* task : project.liveTasks()) {
        if (task->branchName() != branchName || task->column() == TaskColumn::done)
            continue;
        if (task->column() == TaskColumn::review)
            return false;
        return moveTask(*task, TaskColumn::review);
    }
    return false;
}

void moveToProject(ProjectTask& task, Project& target, std::optional<TaskColumn> column)
{
    const TaskColumn landing = column.value_or(task.column());
    Project* old = task.project();
    if (old && old->id() != target.id()) {
        QList<ProjectTask*> kept = old->tasks();
        dropById(kept, task);
        old->setTasks(kept);
        task.setSortIndex(target.nextSortIndex(landing));
        // Joining the target's list sets the task's project as well.
        target.setTasks(target.tasks() << &task);
    } else if (landing != task.column()) {
        task.setSortIndex(target.nextSortIndex(landing));
    }
    task.setColumn(landing);
}

bool planTask(ProjectTask& task, const QDateTime& day, const TaskPlacement& placement, QList<ProjectTask*> dayTasks,
              const Leaving& leaving, ModelContext& context, const Calendar& calendar)
{
    if (placement.isAbove(task))
        return false;
    dropById(dayTasks, task);
    const Placed placed = placeAmong(
        dayTasks, placement,
        [&](const ProjectTask& t) {
            const PlannedDay* plan = t.plannedDay(day, calendar);
            return plan ? plan->index() : 0.0;
        },
        [&](ProjectTask& t, double value) {
            if (PlannedDay* plan = t.plannedDay(day, calendar))
                plan->setIndex(value);
        });
    const QList<PlannedDay*> leavingPlans = plansLeaving(task, day, leaving, calendar);
    PlannedDay* existing = task.plannedDay(day, calendar);
    if (!placed.renumbered && existing && existing->index() == placed.value && leavingPlans.isEmpty())
        return false;

    for (PlannedDay* plan : leavingPlans)
        context.remove(plan);
    if (existing) {
        existing->setIndex(placed.value);
    } else {
        auto plan = ModelObject::make<PlannedDay>(day, calendar, placed.value);
        plan->setTask(&task);
        context.insert(plan);
    }
    return true;
}

QList<ProjectTask*> tasksPlanned(const QDateTime& day, const ModelContext& context, const Calendar& calendar)
{
    QList<PlannedDay*> plans = PlannedDay::fetchWithin(day, 1, context, calendar);
    plans.removeIf([&](const PlannedDay* plan) { return !calendar.isSameDay(plan->day(), day); });
    std::ranges::stable_sort(plans, {}, &PlannedDay::index);
    QList<ProjectTask*> tasks;
    for (const PlannedDay* plan : plans)
        if (ProjectTask* task = plan->task(); task && !task->isDeleted())
            tasks.append(task);
    return tasks;
}

QList<Project*> projectsInStage(Stage stage, const ModelContext& context)
{
    QList<Project*> projects =
        context.fetch<Project>([stage](const Project& p) { return p.stage() == stage; }).value_or(QList<Project*>{});
    std::ranges::stable_sort(projects, {}, &Project::boardKey);
    return projects;
}

bool setStage(Project& project, Stage stage, QList<Project*> stageProjects, const QDateTime& now)
{
    if (project.stage() == stage)
        return false;
    if (stage == Stage::done) {
        project.finish(now, QString());
        return true;
    }
    project.reopen(stage);
    dropById(stageProjects, project);
    const Placed placed = placeAmong(
        stageProjects, TaskPlacement::end(), [](const Project& p) { return p.boardKey(); },
        [](Project& p, double value) { p.setSortIndex(value); });
    project.setSortIndex(placed.value);
    return true;
}

int foldBacklog(ModelContext& context)
{
    QList<ProjectTask*> backlog =
        context
            .fetch<ProjectTask>(StoreRequest{
                .predicate = StorePredicate::equal(QStringLiteral("column"), rawText(TaskColumn::backlog))})
            .value_or(QList<ProjectTask*>{});
    std::ranges::stable_sort(backlog, {}, &ProjectTask::sortIndex);
    for (ProjectTask* task : backlog) {
        // Read after the earlier tasks of this pass joined To do, so each lands below them.
        if (const Project* project = task->project())
            task->setSortIndex(project->nextSortIndex(TaskColumn::todo));
        task->setColumn(TaskColumn::todo);
    }
    if (!backlog.isEmpty())
        (void)saveBench(context);
    return int(backlog.size());
}

} // namespace BenchActions
