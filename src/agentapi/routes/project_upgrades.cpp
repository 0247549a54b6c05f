#include "agentapi/agent_routes.h"

#include "agentapi/records/upgrades_dto.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_briefing.h"
#include "platform/store/model_context.h"
#include "stack/upgrade_report.h"

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::projectUpgrades(AgentAPI& api, const AgentAPI::Call& call)
{
    const Project* project = AgentAPI::projectByID(call.id, *api.context);
    if (!project)
        return HTTPResponse::error(u"No project with that id."_s, 404);
    const RemoteSource* remote = project->remote();
    if (!remote || remote->isDeleted())
        return HTTPResponse::error(project->name() + u" has no repository, so Tavrin has nothing on it."_s, 404);

    const auto report = UpgradeReport::load(remote->key(), *api.context);
    // A failed read of the caches says nothing of what the repository has.
    if (!report)
        return HTTPResponse::error(u"Tavrin couldn't read its stack just now. "_s + report.error().message(), 503);
    if (!*report)
        return HTTPResponse::error(
            u"Tavrin is not tracking anything for "_s + remote->fullName() + u". Scan it from Stack first."_s, 404);
    // Those of the report's packages, fetched once for all of them; without
    // them the upgrades go out without release notes.
    QStringList names;
    for (const CardPackage& card : (*report)->packages)
        names.append(card.name);
    const QList<TavrinBriefing*> briefings =
        TavrinBriefing::ofPackages(names, *api.context).value_or(QList<TavrinBriefing*>{});
    return HTTPResponse::json(AgentAPI::UpgradesDTO(project->name(), **report, briefings).toJson());
}
