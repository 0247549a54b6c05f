/*
 * Deletes the task named in the body and records an undelete. Nothing is recorded when the save
 * fails, so the change list holds no deletion that was refused.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/project_reverts.h"
#include "model/project.h"
#include "model/project_task.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::deleteTask(AgentAPI& api, const AgentAPI::Call& call)
{
    const AgentAPI::Found<ProjectTask*> found = AgentAPI::bodyTask(call.request.body, *api.context);
    if (!found)
        return found.error();
    ProjectTask& task = **found;

    // The snapshot and both texts must be taken while the task still exists; the summary, the
    // undelete and the reply use them after the removal.
    TaskDeletion::Snapshot snapshot(task);
    const QString title = task.title();
    // The task lookup finds only tasks that belong to a project.
    const QString projectName = task.project()->name();
    TaskDeletion::remove(task, *api.context, nullptr);
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    if (api.changes)
        api.changes->record(call.client, u"deleted "_s + AgentText::quoted(title) + u" from "_s + projectName,
                            ProjectReverts::undelete(std::move(snapshot), *api.context));
    return HTTPResponse::json(QJsonObject{{u"deleted"_s, title}});
}
