#pragma once

#include "code/workspace/agent_handoff.h"
#include "model/branch_prefix.h"

#include <QString>

#include <functional>
#include <optional>

// The naming of a task's branch that the agent sessions provide.
namespace AgentHandoff {

// Names the branch for a task from its title, its issue reference and the
// branch prefix, and calls `done` on the interface thread with the name; an
// empty name means none. The agent sessions install the one that asks the agent
// command line; until one is installed no task gets a branch this way.
using BranchNamer = std::function<void(const QString& title, const std::optional<QString>& issue,
                                       BranchPrefix prefix, std::function<void(const QString& name)> done)>;

const BranchNamer& branchNamer();
void setBranchNamer(BranchNamer namer);

} // namespace AgentHandoff
