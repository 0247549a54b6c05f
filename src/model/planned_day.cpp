#include "model/planned_day.h"

#include "model/bench_save.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"

PlannedDay::PlannedDay(const QDateTime& day, const Calendar& calendar, double index)
    : m_day(calendar.startOfDay(day)), m_index(index)
{}

void PlannedDay::setTask(ProjectTask* task)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &PlannedDay::m_task, task, &ProjectTask::m_plannedDays);
}

QList<PlannedDay*> PlannedDay::fetchWithin(const QDateTime& from, int days, const ModelContext& context,
                                           const Calendar& calendar)
{
    const QDateTime start = calendar.startOfDay(from);
    const std::optional<QDateTime> after = calendar.adding(Calendar::Unit::days, days, start);
    StorePredicate range =
        StorePredicate::compare(QStringLiteral("day"), StorePredicate::Comparison::greaterOrEqual, start);
    if (after)
        range = std::move(range) && StorePredicate::less(QStringLiteral("day"), calendar.startOfDay(*after));
    return context.fetch<PlannedDay>(StoreRequest{.predicate = std::move(range)}).value_or(QList<PlannedDay*>{});
}

int PlannedDay::carryPlannedDays(ModelContext& context, const Calendar& calendar)
{
    int count = 0;
    const StoreRequest planned{.predicate = !StorePredicate::isNull(QStringLiteral("plannedFor"))};
    for (ProjectTask* task : context.fetch<ProjectTask>(planned).value_or(QList<ProjectTask*>{})) {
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
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(), attribute("day", &PlannedDay::m_day),
         attribute("index", &PlannedDay::m_index)},
        {toOne("task", &PlannedDay::m_task, "ProjectTask", "plannedDays")});
    return description;
}
