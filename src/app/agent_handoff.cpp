/*
 * Holds one process-wide branch namer in a function-local static, which the getter and setter
 * share.
 */
#include "app/agent_handoff.h"

namespace AgentHandoff {

namespace {

BranchNamer& installed()
{
    static BranchNamer namer;
    return namer;
}

} // namespace

const BranchNamer& branchNamer()
{
    return installed();
}

void setBranchNamer(BranchNamer namer)
{
    installed() = std::move(namer);
}

} // namespace AgentHandoff
