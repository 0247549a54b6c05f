/*
 * Closes a task change by saving before it records, and builds the reply from the task as it then
 * stands.
 */
#include "agentapi/task_change.h"

#include "agentapi/agent_changes.h"
#include "agentapi/records/task_dto.h"
#include "agentapi/task_state.h"
#include "model/project_task.h"

HTTPResponse TaskChange::reply(const AgentAPI& api, const ProjectTask& task)
{
    return HTTPResponse::json(AgentAPI::TaskDTO(task, api.calendar).toJson());
}

HTTPResponse TaskChange::finish(AgentAPI& api, ProjectTask& task, TaskState before, const QString& client,
                                const QString& summary)
{
    task.setIsUnseen(true);
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    // The revert is built after the edits and the unseen mark, because it captures the changed
    // task for later comparison.
    if (api.changes)
        api.changes->record(client, summary, TaskState::revert(std::move(before), task, *api.context, api.calendar));
    return reply(api, task);
}
