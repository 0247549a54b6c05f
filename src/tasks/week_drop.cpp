/*
 * Turns a drop into changes of a task's planned days. Both entry points first read the mime data
 * into a live task and the day it left, then change the plans, and save only if something changed.
 * The day it left decides which plans go: with one, just that day's; without one, the drop is
 * treated as coming from the pool.
 */
#include "tasks/week_drop.h"

#include "app/app_state.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/id_lookup.h"
#include "model/planned_day.h"
#include "model/project_task.h"
#include "tasks/week_drag.h"

#include <QMimeData>

namespace WeekDrop {

namespace {

struct Dropped {
    ProjectTask* task;
    std::optional<QDateTime> from;
};

// Ends the drag, then reads which live task the drop carries.
std::optional<Dropped> read(AppState& state, const ModelContext& context, const QMimeData& mime)
{
    // Comes before every early return, so a refused drop ends the drag state too.
    state.drag().endTaskDrag();
    if (!mime.hasText())
        return std::nullopt;
    const std::optional<WeekDrag::Parsed> parsed = WeekDrag::parse(mime.text());
    if (!parsed)
        return std::nullopt;
    ProjectTask* task = fetchWithId<ProjectTask>(parsed->taskID, context);
    if (!task)
        return std::nullopt;
    return Dropped{task, parsed->day};
}

bool saved(ModelContext& context, const QDateTime& now)
{
    // A failed save is recorded in the store health; the change stays in the
    // context and the drop still counts.
    (void)saveBench(context, now);
    return true;
}

} // namespace

bool ontoDay(AppState& state, ModelContext& context, const QDateTime& day, ProjectTask* before,
             const QList<ProjectTask*>& dayTasks, const QMimeData& mime, Keys keys, const Calendar& calendar,
             const QDateTime& now)
{
    const std::optional<Dropped> dropped = read(state, context, mime);
    if (!dropped)
        return false;
    // Copy is tested first, so with Ctrl even a card from the pool keeps its other plans. Without
    // Ctrl, a card carried from Tuesday to Thursday gives up Tuesday only, and one from the pool
    // gives up every day but the target.
    const BenchActions::Leaving leaving = keys == Keys::copy ? BenchActions::Leaving::nothing()
                                          : !dropped->from   ? BenchActions::Leaving::everyOtherDay()
                                                             : BenchActions::Leaving::day(*dropped->from);
    const TaskPlacement placement = before ? TaskPlacement::before(*before) : TaskPlacement::end();
    if (!BenchActions::planTask(*dropped->task, day, placement, dayTasks, leaving, context, calendar))
        return false;
    return saved(context, now);
}

bool ontoPool(AppState& state, ModelContext& context, const QMimeData& mime, const Calendar& calendar,
              const QDateTime& now)
{
    const std::optional<Dropped> dropped = read(state, context, mime);
    if (!dropped)
        return false;
    QList<PlannedDay*> leaving;
    if (dropped->from) {
        // The plan may have gone since the drag began; the list then stays empty and the drop is
        // refused below.
        if (PlannedDay* plan = dropped->task->plannedDay(*dropped->from, calendar))
            leaving.append(plan);
    } else {
        leaving = dropped->task->livePlannedDays();
    }
    // Also the way out for a pool card without plans dropped back on the pool: nothing is removed
    // or saved.
    if (leaving.isEmpty())
        return false;
    for (PlannedDay* plan : std::as_const(leaving))
        context.remove(plan);
    return saved(context, now);
}

} // namespace WeekDrop
