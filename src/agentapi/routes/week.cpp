/*
 * Lists the planned tasks of seven days from the day of `from`, fetching the plans once and then
 * picking out each day's share in index order.
 */
#include "agentapi/agent_api.h"

#include "agentapi/records/day_dto.h"
#include "model/planned_day.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"

#include <algorithm>

QList<AgentAPI::DayDTO> AgentAPI::week(const QDateTime& from) const
{
    const QDateTime start = calendar.startOfDay(from);
    QList<PlannedDay*> plans = PlannedDay::fetchWithin(start, 7, *context, calendar);
    // Done before the loop, which uses each plan's task without testing it for null.
    plans.removeIf([](const PlannedDay* plan) { return !plan->task() || plan->task()->isDeleted(); });
    QList<DayDTO> days;
    for (int offset = 0; offset < 7; ++offset) {
        const std::optional<QDateTime> day = calendar.adding(Calendar::Unit::days, offset, start);
        if (!day)
            continue;
        QList<PlannedDay*> onDay = plans;
        onDay.removeIf([&](const PlannedDay* plan) { return !calendar.isSameDay(plan->day(), *day); });
        // Plans with equal indexes keep the order they were fetched in.
        std::ranges::stable_sort(onDay, {}, &PlannedDay::index);
        DayDTO entry{dayText(*day, calendar), {}};
        for (const PlannedDay* plan : onDay) {
            // Tasks without a project are left out, though a day left empty is still listed.
            if (plan->task()->project())
                entry.tasks.append(DayDTO::Entry(*plan->task()));
        }
        days.append(entry);
    }
    return days;
}
