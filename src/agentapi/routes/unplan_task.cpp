/*
 * Takes a task off one day, or off all its planned days when no day is given. The planned days to
 * remove are picked first; if there are none, the task is sent back as it is. Otherwise the old
 * state is kept, the days are removed and the change goes to TaskChange::finish with its summary.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_text.h"
#include "agentapi/records/task_plan.h"
#include "agentapi/summary_words.h"
#include "agentapi/task_change.h"
#include "agentapi/task_state.h"
#include "model/planned_day.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::unplanTask(AgentAPI& api, const AgentAPI::Call& call)
{
    const std::optional<TaskPlan> request = TaskPlan::decode(call.request.body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with a task, and a day or none for every day."_s, 400);
    const AgentAPI::Found<ProjectTask*> found = AgentAPI::findTask(request->task, *api.context);
    if (!found)
        return found.error();
    ProjectTask& task = **found;
    // Empty stands for every day, both in the choice of days and in the summary.
    std::optional<QDateTime> day;
    if (request->day) {
        const auto read = AgentAPI::readDayWord(*request->day, api.now, api.calendar);
        // An unreadable day has to be refused here; left empty, it would clear the whole plan.
        if (!read)
            return HTTPResponse::error(u"A day is YYYY-MM-DD, today or tomorrow."_s, 400);
        day = *read;
    }

    // The loop below removes days while it runs over this list, which is the route's own and so
    // doesn't change under it.
    QList<PlannedDay*> leaving = task.livePlannedDays();
    if (day) {
        PlannedDay* planned = task.plannedDay(*day, api.calendar);
        // A day the task isn't planned for leaves the list empty, which ends in a plain reply, not
        // an error.
        leaving = planned ? QList<PlannedDay*>{planned} : QList<PlannedDay*>{};
    }
    if (leaving.isEmpty())
        return TaskChange::reply(api, task);
    // Taken before the first removal, so that it still holds the days about to go.
    TaskState before(task);
    for (PlannedDay* planned : leaving)
        api.context->remove(planned);
    const QString summary = u"took "_s + AgentText::quoted(task.title()) + u" off "_s +
                            (day ? SummaryWords::shortDayText(*day, api.calendar) : u"the week"_s);
    return TaskChange::finish(api, task, std::move(before), call.client, summary);
}
