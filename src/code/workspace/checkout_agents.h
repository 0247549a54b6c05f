#pragma once

#include "code/workspace/agent_at_work.h"
#include "code/workspace/coding_agent.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Defaults;
class HandoffStore;
class RepositoryCheckouts;

// The coding agents of a workspace's checkouts: which agent each folder
// runs, the checkout the agent pane follows per repository, and, through the
// window's hooks, whether an agent works somewhere and ending them.
class CheckoutAgents : public QObject {
    Q_OBJECT

public:
    // The choices are read from and written to `defaults`; all three outlive
    // the agents.
    CheckoutAgents(Defaults& defaults, const RepositoryCheckouts& checkouts, HandoffStore& handoffs,
                   QObject* parent = nullptr);

    // The coding agent of a folder, however it runs; set by the window from
    // the app's agents. None at work when unset.
    std::function<AgentAtWork(const QString& folder)> agentAt;
    bool isAgentBusy(const QString& folder) const { return agentAt && agentAt(folder).working; }
    // Ends the coding agents of a folder, in terminals, chats and for the
    // phone; set by the window from the app's agents. Nothing is ended when
    // unset.
    std::function<void(const QString& folder)> endAgents;

    CodingAgent agent(const QString& folder) const { return agentOf(m_defaults, folder); }
    // The agent chosen for a folder in the settings.
    static CodingAgent agentOf(const Defaults& defaults, const QString& folder);
    void setAgent(CodingAgent agent, const QString& folder);
    // The checkout the agent pane follows.
    std::optional<QString> claudeCheckout() const;
    void setClaudeCheckout(const QString& folder);
    // The agent pane's checkout for the repository, kept while an agent works
    // there, else `folder`.
    void followWithAgent(const QString& folder);
    // Takes a worktree that git removed out of everything that points at it:
    // the agent pane's choice, its hand-off record and the agents in it. Only
    // ever after git removed it, so a worktree git kept loses nothing.
    void forgetWorktree(const QString& folder);

Q_SIGNALS:
    // A choice changed, or the app's agents at work did.
    void agentsChanged();

private:
    Defaults& m_defaults;
    const RepositoryCheckouts& m_checkouts;
    HandoffStore& m_handoffs;
    QHash<QUuid, QString> m_claudeCheckouts;
};
