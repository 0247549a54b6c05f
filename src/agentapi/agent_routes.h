#pragma once

#include "agentapi/agent_api.h"

// Handlers of the agent API's routes that edit, move, plan and delete tasks and
// projects and drive the clock and the time log, in the router's shape: the
// API of the request and what the router read from it. Each checks the whole
// request before it changes anything, so a refused request changes nothing, and
// a request that changes nothing saves and records nothing.
namespace AgentRoutes {

// Task edits: PATCH tasks/{id} names the task in the path, POST tasks/update in the body.
HTTPResponse updateTaskAtPath(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse updateNamedTask(AgentAPI& api, const AgentAPI::Call& call);

HTTPResponse moveTask(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse planTask(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse unplanTask(AgentAPI& api, const AgentAPI::Call& call);

// The clock.
HTTPResponse timerStatus(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse startTimer(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse stopTimer(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse logTime(AgentAPI& api, const AgentAPI::Call& call);

// The time log.
HTTPResponse listTime(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse updateTime(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse deleteTime(AgentAPI& api, const AgentAPI::Call& call);

// Projects and deletions.
HTTPResponse updateProject(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse completeProject(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse deleteProject(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse deleteTask(AgentAPI& api, const AgentAPI::Call& call);

// The open pull and merge requests the forge sync cached, optionally of one
// project ("project" in the query: an id or a name).
HTTPResponse listChanges(AgentAPI& api, const AgentAPI::Call& call);
// The outside platforms the status watch follows, as it last read them.
HTTPResponse listServices(AgentAPI& api, const AgentAPI::Call& call);

// What the window state does for agents: hand a task to a coding agent, and
// bring a task, a change, a project or a view to the user's eyes.
HTTPResponse handOff(AgentAPI& api, const AgentAPI::Call& call);
HTTPResponse show(AgentAPI& api, const AgentAPI::Call& call);

// One file attached to a task, read for an agent ("task" and "name" in the query).
HTTPResponse readAttachment(AgentAPI& api, const AgentAPI::Call& call);

// What the stack knows of the packages of the project's repository ({id} in the path).
HTTPResponse projectUpgrades(AgentAPI& api, const AgentAPI::Call& call);

} // namespace AgentRoutes
