#pragma once

#include "agentapi/agent_api.h"

struct TaskState;

// The end that every route changing a task shares.
namespace TaskChange {

// The reply with the task as it stands.
HTTPResponse reply(const AgentAPI& api, const ProjectTask& task);

// After the route changed the task: marks it unseen, saves (a failed save is
// the reply, with the change rolled back and nothing recorded), records the
// change with a revert to `before` when there is a log, and replies with the task.
HTTPResponse finish(AgentAPI& api, ProjectTask& task, TaskState before, const QString& client, const QString& summary);

} // namespace TaskChange
