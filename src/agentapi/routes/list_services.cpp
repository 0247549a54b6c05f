/*
 * Answers with the state of the service watch as JSON, or with 503 when there is no app state to
 * read it from.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_window.h"
#include "agentapi/records/service_dto.h"

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::listServices(AgentAPI& api, const AgentAPI::Call&)
{
    if (!api.appState)
        return HTTPResponse::error(u"Service status isn't available."_s, 503);
    return HTTPResponse::json(AgentAPI::ServicesDTO(api.appState->serviceWatch()).toJson());
}
