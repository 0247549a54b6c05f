#pragma once

#include "code/workspace/agent_publish.h"
#include "code/workspace/coding_agent.h"
#include "code/workspace/workspace_messages.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

class Defaults;
class HandoffStore;

// Publishing a handed-off checkout's branch after an agent's turn (the agent
// is told not to push itself) and, the first time, opening its draft pull
// request. The app has one, beside its hand-off records, which hears every
// turn whatever windows are open.
class TurnPublish : public QObject {
    Q_OBJECT

public:
    // Both outlive the publish; the agent chosen for a checkout is read from
    // `defaults`.
    TurnPublish(HandoffStore& handoffs, const Defaults& defaults, QObject* parent = nullptr);

    // One run at a time per checkout across the app: turns that end while it
    // runs lead to one more run after it, which sees their commits.
    void publishAfterTurn(const QString& path);
    // The push itself, run on the pool; replaceable by tests.
    std::function<AgentHandoff::Published(const AgentHandoff::Handoff& handoff, const QString& worktree,
                                          const QStringList& tokens)>
        publishBranch = [](const AgentHandoff::Handoff& handoff, const QString& worktree, const QStringList& tokens) {
            return AgentHandoff::publish(handoff, worktree, tokens);
        };
    // What a push may send, handed to `done` on the context's thread once
    // the keychain has answered.
    using TokensDone = std::function<void(QStringList)>;
    // What a push to the repository `remotePath` (owner/name) may send: the
    // token of the login that reaches it; set by the window. Nothing without.
    std::function<void(const QString& remotePath, const QObject* context, TokensDone done)> remoteTokens;
    // Opens the draft pull request of a handed-off branch for `agent`, then
    // answers its number or why it could not; set by the window. No draft is
    // opened without it.
    struct DraftRefused {
        QString reason;
        // Connections, when signing in to the forge would let it open.
        WorkspaceMessages::Lead lead = WorkspaceMessages::Lead::none;
    };
    using DraftOpened = std::expected<qint64, DraftRefused>;
    std::function<void(const AgentHandoff::Handoff& handoff, CodingAgent agent,
                       std::function<void(DraftOpened)> answer)>
        openDraft;
    // Says why a push or a draft failed; set by the app. Nothing is said
    // without it.
    std::function<void(const QString& notice, WorkspaceMessages::Lead lead)> tell;

private:
    void afterTurnPublished(const QString& path, const AgentHandoff::Handoff& record, CodingAgent agent,
                            const AgentHandoff::Published& published);

    void say(const QString& notice, WorkspaceMessages::Lead lead = WorkspaceMessages::Lead::none) const;

    HandoffStore& m_handoffs;
    const Defaults& m_defaults;
};
