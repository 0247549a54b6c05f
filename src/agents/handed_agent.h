#pragma once

#include "code/workspace/code_workspace.h"

#include <functional>

class ClaudeSessions;
class HeadlessSessions;

// The one place where the agent of a handed-over task starts: the task goes
// as a prompt to the agent already running in the worktree's terminal, else
// the agent starts there anew with it. `taken` is called once, when the agent
// has visibly taken the task (its program is no longer running, or Claude
// Code saved a conversation of the worktree since the start) or the wait for
// that ran out: 30 seconds for Claude Code, 3 for Codex. A task for Claude
// Code goes to the chat instead when the hand-over or the pane asks for it,
// unless the agent in the worktree's terminal is on a conversation that can
// be named: the terminal agent is ended and the chat's session takes the
// task; `taken` comes once that session was heard from, or after 30 seconds.
namespace HandedAgent {

// The app's chat sessions and the pane's choice to show Claude Code as a
// chat; `failed` is told why the chat did not start.
struct Chat {
    HeadlessSessions* sessions = nullptr;
    bool preferred = false;
    std::function<void(const QString& why)> failed;
};

void start(ClaudeSessions& sessions, const Chat& chat, const TaskHandover::AgentStart& start,
           std::function<void()> taken);
// A draft for the checkout's agent: into the chat's composer when the agent
// works in the chat (nothing starts), else typed onto the terminal agent's
// input line, starting that agent when it has none.
void giveDraft(ClaudeSessions& sessions, const Chat& chat, const QString& folder, CodingAgent agent,
               const QString& draft);
// Whether the task of `start` goes to the chat; never without chat sessions.
bool usesChat(const ClaudeSessions& sessions, const Chat& chat, const TaskHandover::AgentStart& start);

} // namespace HandedAgent
