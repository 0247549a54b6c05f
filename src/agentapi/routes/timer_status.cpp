/*
 * Answers with the state of the timer, or the no-clock reply without one.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/records/timer_dto.h"

HTTPResponse AgentRoutes::timerStatus(AgentAPI& api, const AgentAPI::Call&)
{
    if (!api.clock)
        return AgentAPI::noClock();
    return HTTPResponse::json(TimerDTO(*api.clock).toJson());
}
