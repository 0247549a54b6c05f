/*
 * Answers with the live pull requests of the projects that have a repository, or of the one
 * project the query names. The projects are settled first, then their requests are gathered
 * project by project into one list, which is put in order of opening time at the end.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/records/change_dto.h"
#include "agentapi/records/json_list.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A deleted remote counts as no repository. This is both the fetch filter and the check on a named
// project.
bool hasRepository(const Project& project)
{
    const RemoteSource* remote = project.remote();
    return remote && !remote->isDeleted();
}

} // namespace

HTTPResponse AgentRoutes::listChanges(AgentAPI& api, const AgentAPI::Call& call)
{
    // A bench whose projects cannot be read has no changes to show.
    QList<Project*> projects = api.context->fetch<Project>(hasRepository).value_or(QList<Project*>{});

    const QHash<QString, QString> query = call.request.query();
    // A named project replaces the fetched list, so it has to pass the repository check here.
    if (const auto named = query.constFind(u"project"_s); named != query.constEnd()) {
        const AgentAPI::Found<Project*> found = AgentAPI::findProject(*named, *api.context);
        if (!found)
            return found.error();
        if (!hasRepository(**found))
            return HTTPResponse::error((*found)->name() + u" has no repository, so it has no changes."_s, 404);
        projects = {*found};
    }

    QList<AgentAPI::ChangeDTO> records;
    for (const Project* project : projects) {
        QList<PullRequestCache*> requests = project->livePullRequests();
        // Ordered within the project first; with A's changes opened at 1 and 3 and B's at 2 and 3,
        // the reply runs A1, B2, A3, B3 when A was fetched first.
        std::ranges::stable_sort(requests, {}, &PullRequestCache::createdAt);
        for (const PullRequestCache* request : requests)
            records.append(AgentAPI::ChangeDTO(*project, *request));
    }
    // Across projects, oldest first; changes opened together keep the order above.
    std::ranges::stable_sort(records, {}, &AgentAPI::ChangeDTO::openedAt);
    return HTTPResponse::json(jsonList(records));
}
