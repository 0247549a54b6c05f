#pragma once

#include "code/workspace/code_workspace.h"

#include <functional>

class ClaudeSessions;

// The one place where the agent of a handed-over task starts: the task goes
// as a prompt to the agent already running in the worktree's terminal, else
// the agent starts there anew with it. `taken` is called once, when the agent
// has visibly taken the task (its program is no longer running, or Claude
// Code saved a conversation of the worktree since the start) or the wait for
// that ran out: 30 seconds for Claude Code, 3 for Codex.
namespace HandedAgent {

void start(ClaudeSessions& sessions, const CodeWorkspace::AgentStart& start, std::function<void()> taken);

} // namespace HandedAgent
