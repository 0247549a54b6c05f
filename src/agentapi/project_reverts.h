#pragma once

#include "agentapi/agent_changes.h"
#include "model/project_deletion.h"
#include "model/project_state.h"
#include "model/task_deletion.h"

class ModelContext;
class Project;

// What the project edits and the deletions hand the log of agents' changes.
namespace ProjectReverts {

// Puts the project back as `before`, unless the person edited it after the
// write left it as `changed` is now; then it changes nothing and says so.
AgentChanges::Revert toState(ProjectState before, const Project& changed, ModelContext& context);

// Brings back a deleted project with its tasks and time entries; nothing when
// it is back already.
AgentChanges::Revert undelete(ProjectDeletion::Snapshot snapshot, ModelContext& context);

// Brings back a deleted task; nothing when it is back already.
AgentChanges::Revert undelete(TaskDeletion::Snapshot snapshot, ModelContext& context);

} // namespace ProjectReverts
