/*
 * Moves a task to another column, project or place in its column, in any mix of the three. The
 * request is resolved to a target column, an optional other project and a placement before the
 * task is touched. The old state and the words of the summary are also taken beforehand, and after
 * the move both go to TaskChange::finish. A move within the project that changes nothing gets a
 * plain reply.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_text.h"
#include "agentapi/records/task_move.h"
#include "agentapi/task_change.h"
#include "agentapi/task_state.h"
#include "model/bench_actions.h"
#include "model/project.h"
#include "model/project_task.h"

using namespace Qt::StringLiterals;

namespace {

// Where the summary says the task went within its column.
QString placementPhrase(const AgentAPI::Placement& placement, TaskColumn target, TaskColumn from)
{
    const QString label = AgentAPI::columnLabel(target);
    switch (placement.kind()) {
    case TaskPlacement::Kind::before:
        return u"above "_s + AgentText::quoted(placement.anchor()->title()) + u" in "_s + label;
    case TaskPlacement::Kind::top:
        return u"to the top of "_s + label;
    case TaskPlacement::Kind::end:
        // Only a task that stays in its column is said to go to its end; one that arrives from
        // another column is just said to go there.
        return (target == from ? u"to the end of "_s : u"to "_s) + label;
    }
    // Reached only by a kind that is none of the three above.
    return {};
}

} // namespace

HTTPResponse AgentRoutes::moveTask(AgentAPI& api, const AgentAPI::Call& call)
{
    const std::optional<TaskMove> request = TaskMove::decode(call.request.body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with a task, and a column, a project or both."_s, 400);
    const AgentAPI::Found<ProjectTask*> found = AgentAPI::findTask(request->task, *api.context);
    if (!found)
        return found.error();
    ProjectTask& task = **found;

    const TaskColumn from = task.column();
    // Without a column in the request the task keeps its own, also when it changes project.
    TaskColumn target = from;
    if (request->column) {
        const std::optional<TaskColumn> named = fromRawText<TaskColumn>(*request->column);
        if (!named)
            return AgentAPI::badColumn();
        target = *named;
    }
    Project* otherProject = nullptr;
    if (request->project) {
        // The id is tried before the name, so a text that fits one project's id and another's name
        // means the first.
        otherProject = AgentAPI::projectByID(*request->project, *api.context);
        if (!otherProject)
            otherProject = AgentAPI::projectByName(*request->project, *api.context);
        if (!otherProject)
            return HTTPResponse::error(u"No project matched '"_s + *request->project + u"'. list_projects has them."_s,
                                       404);
        // Naming the project the task is already in counts as giving no project, so with no column
        // and no position the request is refused below as having nothing to do.
        if (otherProject == task.project())
            otherProject = nullptr;
    }
    const AgentAPI::Found<AgentAPI::Placement> placement =
        AgentAPI::placement(request->position, request->before, std::nullopt, *api.context);
    if (!placement)
        return placement.error();
    // The placement has a value even when none was asked for, so the request's own fields tell
    // whether the caller chose a place.
    const bool placed = request->position || request->before;
    // Naming the task's present column is still a request and gets past this check.
    if (!request->column && !otherProject && !placed)
        return HTTPResponse::error(u"Nothing to move to: give a column, a project, or a position."_s, 400);

    // Must be taken before the move, as finish needs the state the task had.
    TaskState before(task);
    const QString title = AgentText::quoted(task.title());
    const QString phrase = placementPhrase(*placement, target, from);
    QString summary;
    if (otherProject) {
        BenchActions::moveToProject(task, *otherProject, target);
        // The first call brings the task into the project and column, this one gives it its place
        // there.
        BenchActions::moveTask(task, target, *placement);
        summary =
            u"moved "_s + title + u' ' +
            (!placed && target == from ? u"to "_s + otherProject->name() : phrase + u" on "_s + otherProject->name());
    } else {
        // False means the task was not moved, so there is no change to finish or summarize.
        if (!BenchActions::moveTask(task, target, *placement))
            return TaskChange::reply(api, task);
        summary = u"moved "_s + title + u' ' + phrase;
    }
    return TaskChange::finish(api, task, std::move(before), call.client, summary);
}
