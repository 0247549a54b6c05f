/*
 * Hands a task to an agent through a window, provided its project has a live repository and the
 * task isn't done. The window is looked for first, so without one the body is not even read.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/agent_window.h"
#include "agentapi/records/task_dto.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::handOff(AgentAPI& api, const AgentAPI::Call& call)
{
    // Declared out here so that a window placed in it lives until the function returns, past the
    // hand-over.
    std::unique_ptr<AgentWindow> lent;
    AgentWindow* window = api.chooseWindow(lent);
    if (!window)
        return HTTPResponse::error(u"There's no window to start an agent in."_s, 503);

    const AgentAPI::Found<ProjectTask*> found = AgentAPI::bodyTask(call.request.body, *api.context);
    if (!found)
        return found.error();
    ProjectTask& task = **found;
    Project* project = task.project();
    // A task without a project is treated like one without a repository.
    const RemoteSource* remote = project ? project->remote() : nullptr;
    if (!remote || remote->isDeleted())
        return HTTPResponse::error(u"Only a task on a project with a repository can be handed to an agent — the "
                                   u"agent works on a branch of it."_s,
                                   400);
    if (task.column() == TaskColumn::done)
        return HTTPResponse::error(AgentText::quoted(task.title()) + u" is done."_s, 400);

    window->handOver(*project, task);
    // The hand-over goes on whether or not the move to doing is kept; a
    // refused save is on the store-health record.
    (void)saveBench(*api.context, api.now);
    // The empty revert means this change is listed with nothing to undo it by.
    if (api.changes)
        api.changes->record(call.client, u"handed "_s + AgentText::quoted(task.title()) + u" to an agent in Code"_s,
                            {});
    // Built after the hand-over, so the reply shows the task as that left it.
    return HTTPResponse::json(AgentAPI::TaskDTO(task, api.calendar).toJson());
}
