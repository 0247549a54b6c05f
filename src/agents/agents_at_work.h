#pragma once

#include "agents/agent_state_file.h"
#include "agents/agent_work.h"
#include "code/workspace/agent_at_work.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class ClaudeSessions;
class HeadlessSessions;
struct HeadlessSession;

// The coding agents of the app as the user sees them: one agent per checkout,
// whether it runs in a terminal (`ClaudeSessions`) or behind the chat view or
// the phone (`HeadlessSessions`). Every screen that says an agent is at work
// or needs the user asks here, so the two registries never disagree.
class AgentsAtWork : public QObject {
    Q_OBJECT

public:
    explicit AgentsAtWork(ClaudeSessions& terminals, QObject* parent = nullptr);

    // The chat and phone agents, lent for the app's run; none counts none.
    void setChats(HeadlessSessions* chats);

    // The checkout's agent; one whose chat card waits for an answer is
    // asking, looked at or not.
    AgentAtWork at(const QString& checkout) const;
    // The checkouts, by the terminal registry's key, whose agent waits for
    // the user: a turn not looked at yet, or a chat or phone agent that asks
    // in a checkout the user is not looking at.
    QHash<QString, AgentSignal::Kind> needsYou() const;
    // Where each checkout's agent stands, for the list of agents' work.
    AgentWork::Sessions sessions() const;
    // Ends every agent of the checkout, in its terminal and behind its chat.
    void stop(const QString& checkout);

Q_SIGNALS:
    // A checkout's agent started, stopped, asked, finished or was looked at.
    void changed(const QString& checkout);

private:
    // Whether `session`, of the checkout at `path`, waits for an answer.
    static bool chatAsks(const HeadlessSession& session, const QString& path);

    ClaudeSessions& m_terminals;
    QPointer<HeadlessSessions> m_chats;
};
