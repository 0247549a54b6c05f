/*
 * Plans a task for a day, at a place among that day's tasks, and by default takes it off its other
 * days. The day is read first because the placement is worked out against the tasks planned for
 * it. The state before and the days the task will leave are gathered ahead of the change, since
 * the summary and finish need them afterwards.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_text.h"
#include "agentapi/records/task_plan.h"
#include "agentapi/summary_words.h"
#include "agentapi/task_change.h"
#include "agentapi/task_state.h"
#include "model/bench_actions.h"
#include "model/project_task.h"

#include <QStringList>

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::planTask(AgentAPI& api, const AgentAPI::Call& call)
{
    const std::optional<TaskPlan> request = TaskPlan::decode(call.request.body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with a task and a day."_s, 400);
    const AgentAPI::Found<ProjectTask*> found = AgentAPI::findTask(request->task, *api.context);
    if (!found)
        return found.error();
    ProjectTask& task = **found;
    // A missing day is turned into the same kind of error as an unreadable one, so one check
    // refuses both.
    const auto day = request->day ? AgentAPI::readDayWord(*request->day, api.now, api.calendar)
                                  : std::unexpected(AgentAPI::DayError::notADay);
    if (!day)
        return HTTPResponse::error(u"A day is needed: YYYY-MM-DD, today or tomorrow."_s, 400);
    // One list serves both the placement and planTask, so the place is applied to the same tasks
    // it was worked out from.
    const QList<ProjectTask*> dayTasks = BenchActions::tasksPlanned(*day, *api.context, api.calendar);
    const AgentAPI::Found<AgentAPI::Placement> placement =
        AgentAPI::placement(request->position, request->before, dayTasks, *api.context);
    if (!placement)
        return placement.error();

    TaskState before(task);
    // Left out, it means false: the task moves to the day instead of gaining one.
    const bool keepOtherDays = request->keepOtherDays.value_or(false);
    QStringList leftDays;
    if (!keepOtherDays) {
        // Collected while the task still has these days. The chosen day is skipped, as the task
        // isn't leaving it.
        for (const QDateTime& planned : task.plannedDaysByDate()) {
            if (!api.calendar.isSameDay(planned, *day))
                leftDays.append(SummaryWords::shortDayText(planned, api.calendar));
        }
    }
    const auto leaving = keepOtherDays ? BenchActions::Leaving::nothing() : BenchActions::Leaving::everyOtherDay();
    if (!BenchActions::planTask(task, *day, *placement, dayTasks, leaving, *api.context, api.calendar))
        return TaskChange::reply(api, task);

    QString summary =
        u"planned "_s + AgentText::quoted(task.title()) + u" for "_s + SummaryWords::shortDayText(*day, api.calendar);
    // Counted after planning: with two or more live days the task has another day beside this one,
    // while a first day gets no "as well".
    if (keepOtherDays && task.livePlannedDays().size() >= 2)
        summary += u" as well"_s;
    // Leaving Monday and Wednesday gives ", off" and the two days joined by "and". The list is
    // empty when the other days are kept.
    if (!leftDays.isEmpty())
        summary += u", off "_s + leftDays.join(u" and "_s);
    return TaskChange::finish(api, task, std::move(before), call.client, summary);
}
