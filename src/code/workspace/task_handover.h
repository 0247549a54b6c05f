#pragma once

#include "code/workspace/agent_handoff.h"
#include "code/workspace/coding_agent.h"

#include <QString>

#include <functional>
#include <optional>

class BranchWork;
class CheckoutAgents;
class CheckoutSwitch;
class CodeLayout;
class HandoffStore;
class RepositoryCheckouts;
class WorkspaceMessages;

// Handing a task to a coding agent on the task's branch, and giving an
// agent a draft to send.
class TaskHandover {
public:
    struct Parts {
        RepositoryCheckouts& checkouts;
        BranchWork& branchWork;
        CheckoutAgents& agents;
        HandoffStore& handoffs;
        CodeLayout& layout;
        WorkspaceMessages& messages;
        CheckoutSwitch& checkoutSwitch;
    };
    // Every part outlives the hand-over.
    explicit TaskHandover(Parts parts);

    // What the agent of a handed-over task starts with: its worktree, the
    // agent chosen there, the first prompt and whether the hand-over asked
    // for the chat.
    struct AgentStart {
        QString folder;
        CodingAgent agent = CodingAgent::claude;
        QString prompt;
        bool inChat = false;
    };
    // Starts a handed-over task's agent, and calls `taken` once the agent has
    // taken the task or could not; set by the window from its agent sessions.
    // Without it a hand-over ends once its record is written.
    std::function<void(const AgentStart& start, std::function<void()> taken)> startAgent;
    // Hands a task to its agent on the task's branch: in the checkout on that
    // branch, else in a worktree made for it from the brief's base (the
    // default branch, else "main"). The hand-off is recorded and the agent
    // pane shown before the agent starts. One worktree is made at a time: a
    // hand-over that would need another meanwhile is refused with a notice.
    // `done` is called exactly once, when the hand-over ended in any way.
    void handOffTask(const AgentHandoff::Brief& brief, std::function<void()> done);

    // Types a draft into the agent's terminal of a folder, not submitted,
    // starting the agent there first when it has none; set by the window from
    // its agent sessions. No draft is given without it.
    std::function<void(const QString& folder, CodingAgent agent, const QString& draft)> typeDraft;
    // Puts `draft` on the input line of the agent of the checkout shown and
    // shows the agent pane: only while that checkout is on `branch` when one
    // is given, so a draft never lands in another branch's agent, and on the
    // default branch only for an agent already at work there.
    void showAgent(const QString& draft, const std::optional<QString>& branch);

private:
    // Records the hand-over for the checkout at `folder`, shows it with the
    // agent pane, and starts the agent there.
    void startHandedTask(const AgentHandoff::Brief& brief, const QString& folder, std::function<void()> done);
    // The branch a hand-over starts from.
    QString handOverBase(const AgentHandoff::Brief& brief);

    Parts m_parts;
};
