#include "model/planned_day.h"

#include "model/bench_save.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"

PlannedDay::PlannedDay(const QDateTime& day, const Calendar& calendar, double index)
    : day_(calendar.startOfDay(day)), index_(index)
{}

void PlannedDay::setTask(ProjectTask* task)
{
    relate(*this, &PlannedDay::task_, task, &ProjectTask::plannedDays_);
}

int PlannedDay::carryPlannedDays(ModelContext& context, const Calendar& calendar)
{
    int count = 0;
    for (ProjectTask* task : context.fetch<ProjectTask>().value_or(QList<ProjectTask*>{})) {
        const std::optional<QDateTime> plannedFor = task->plannedFor();
        if (!plannedFor || !task->livePlannedDays().isEmpty())
            continue;
        auto day = ModelObject::make<PlannedDay>(*plannedFor, calendar, task->plannedIndex());
        day->setTask(task);
        context.insert(day);
        ++count;
    }
    if (count > 0)
        (void)saveBench(context);
    return count;
}

const EntityDescription& PlannedDay::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("PlannedDay"), [] { return ModelObject::make<PlannedDay>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), attribute("day", &PlannedDay::day_),
         attribute("index", &PlannedDay::index_)},
        {toOne("task", &PlannedDay::task_, "ProjectTask", "plannedDays")});
    return description;
}
