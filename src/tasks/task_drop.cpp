#include "tasks/task_drop.h"

#include "app/app_state.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "tasks/week_drag.h"

#include <QMimeData>

#include <algorithm>

namespace TaskDrop {

QMimeData* payload(const ProjectTask& task)
{
    auto* mime = new QMimeData;
    mime->setText(WeekDrag::payload(task));
    return mime;
}

bool onto(AppState& state, ModelContext& context, const Project& project, TaskColumn column, ProjectTask* before,
          const QMimeData& mime, const QDateTime& now)
{
    state.drag().endTaskDrag();
    if (!mime.hasText())
        return false;
    const std::optional<WeekDrag::Parsed> parsed = WeekDrag::parse(mime.text());
    if (!parsed)
        return false;
    const QList<ProjectTask*> live = project.liveTasks();
    const auto found = std::ranges::find_if(live, [&](const ProjectTask* t) { return t->id() == parsed->taskID; });
    if (found == live.end())
        return false;
    const TaskPlacement placement = before ? TaskPlacement::before(*before) : TaskPlacement::end();
    if (!BenchActions::moveTask(**found, column, placement))
        return false;
    // A failed save is recorded in the store health, which the board's footer
    // shows; the move stays in the context and the drop still counts.
    (void)saveBench(context, now);
    return true;
}

} // namespace TaskDrop
