/*
 * Deletes a project that lives only here and records a way to bring it back. A project backed by a
 * live remote source is refused before anything is touched, because that deletion would reach the
 * server.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/project_reverts.h"
#include "agentapi/records/named_text.h"
#include "model/project.h"
#include "model/remote_source.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::deleteProject(AgentAPI& api, const AgentAPI::Call& call)
{
    const std::optional<QString> named = namedText(call.request.body, u"project"_s);
    if (!named)
        return HTTPResponse::error(u"Expected a JSON object with a project."_s, 400);
    const AgentAPI::Found<Project*> found = AgentAPI::findProject(*named, *api.context);
    if (!found)
        return found.error();
    Project& project = **found;
    // A remote source that is itself deleted no longer protects the project.
    if (const RemoteSource* remote = project.remote(); remote && !remote->isDeleted())
        return HTTPResponse::error(
            project.name() + u" is backed by "_s + remote->fullName() +
                u". Deleting it takes it out of Tavrin on the server as well, which can't be undone from here "
                u"\u2014 so that one is the person's to delete, from the project's window."_s,
            403);

    // Name and task count are read before the removal, since the summary and reply need them
    // afterwards.
    const QString name = project.name();
    const qsizetype tasks = project.liveTasks().size();
    // The removal hands back the snapshot that the undelete is built from.
    ProjectDeletion::Snapshot snapshot = ProjectDeletion::remove(project, *api.context);
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    if (api.changes) {
        QString summary = u"deleted the project "_s + AgentText::quoted(name);
        // No tasks add nothing, one adds "and its task", and three add "and its 3 tasks".
        if (tasks == 1)
            summary += u" and its task"_s;
        else if (tasks > 1)
            summary += u" and its "_s + QString::number(tasks) + u" tasks"_s;
        api.changes->record(call.client, summary, ProjectReverts::undelete(std::move(snapshot), *api.context));
    }
    return HTTPResponse::json(QJsonObject{{u"deleted"_s, name}});
}
