/*
 * Merges what the terminal registry and the chat registry know of a checkout into one answer, and
 * passes on changes in either as one signal. The two sides meet on the path that
 * `ClaudeSessions::key` makes, so marks and running agents are compared by that key. Nothing is
 * cached here: the answers are read from the registries on each call, so a receiver of `changed`
 * has to ask again. Without a chat registry the terminals alone answer.
 */
#include "agents/agents_at_work.h"

#include "agents/claude_sessions.h"
#include "agents/headless_sessions.h"

#include <algorithm>

AgentsAtWork::AgentsAtWork(ClaudeSessions& terminals, QObject* parent) : QObject(parent), m_terminals(terminals)
{
    connect(&terminals, &ClaudeSessions::changed, this, &AgentsAtWork::changed);
}

void AgentsAtWork::setChats(HeadlessSessions* chats)
{
    if (chats == m_chats)
        return;
    // The old registry is cut off first: its events would otherwise still arrive here, and the
    // handler below would look their session ids up in the new one.
    if (m_chats)
        m_chats->disconnect(this);
    m_chats = chats;
    if (!chats)
        return;
    connect(chats, &HeadlessSessions::changed, this,
            [this](const QString& checkout) { Q_EMIT changed(ClaudeSessions::key(checkout)); });
    // A chat agent starts, asks, finishes or ends with a status event.
    connect(chats, &HeadlessSessions::recorded, this, [this](const AgentEvent& event) {
        if (event.kind != AgentEvent::Kind::status)
            return;
        // The event carries only a session id, so the checkout comes from the registry; an id it
        // doesn't know emits nothing.
        if (const HeadlessSession* session = m_chats->sessionWithID(event.session))
            Q_EMIT changed(ClaudeSessions::key(session->checkout));
    });
}

AgentAtWork AgentsAtWork::at(const QString& checkout) const
{
    AgentAtWork agent;
    if (const ClaudeSession* session = m_terminals.session(checkout))
        agent.terminal = session->agent();
    agent.working = m_terminals.isRunning(checkout) || (m_chats && m_chats->hasLiveSession(checkout));
    const QString path = ClaudeSessions::key(checkout);
    // These marks leave out a chat that asks in the checkout being watched; the check over all
    // chats further down adds it for this answer.
    const QHash<QString, AgentSignal::Kind> marks = needsYou();
    if (const auto mark = marks.constFind(path); mark != marks.cend())
        agent.needsYou =
            *mark == AgentSignal::Kind::asking ? AgentAtWork::Mark::asking : AgentAtWork::Mark::finished;
    // A chat's card that waits for an answer is asking even while the user
    // looks at it: the agent runs on only once it is answered.
    if (std::ranges::any_of(m_chats ? m_chats->all() : QList<const HeadlessSession*>{},
                            [&](const HeadlessSession* session) { return chatAsks(*session, path); }))
        agent.needsYou = AgentAtWork::Mark::asking;
    return agent;
}

// `path` has to be a key already, as only the session's side is converted here. A session that
// stopped running while it waited no longer asks.
bool AgentsAtWork::chatAsks(const HeadlessSession& session, const QString& path)
{
    return session.isRunning() && session.status == AgentSessionStatus::waiting &&
           ClaudeSessions::key(session.checkout) == path;
}

QHash<QString, AgentSignal::Kind> AgentsAtWork::needsYou() const
{
    QHash<QString, AgentSignal::Kind> marks = m_terminals.needsYou();
    if (!m_chats)
        return marks;
    // A turn sent from this computer marks its checkout in the terminal
    // registry already; one from the phone that asks is marked here.
    for (const HeadlessSession* session : m_chats->all()) {
        const QString path = ClaudeSessions::key(session->checkout);
        // Inserting replaces a mark the terminals set, so a checkout marked finished there reads
        // as asking here.
        if (chatAsks(*session, path) && m_terminals.watching() != path)
            marks.insert(path, AgentSignal::Kind::asking);
    }
    return marks;
}

AgentWork::Sessions AgentsAtWork::sessions() const
{
    AgentWork::Sessions sessions{.needsYou = needsYou()};
    for (const QString& path : m_terminals.checkouts())
        if (m_terminals.isRunning(path))
            sessions.running.insert(path);
    // Several sessions of one checkout, or a terminal and a chat, give the same key, which the set
    // holds once.
    if (m_chats)
        for (const HeadlessSession* session : m_chats->all())
            if (m_chats->hasLiveSession(session->checkout))
                sessions.running.insert(ClaudeSessions::key(session->checkout));
    return sessions;
}

void AgentsAtWork::stop(const QString& checkout)
{
    m_terminals.stop(checkout);
    if (m_chats)
        m_chats->stopSessions(checkout);
}

#include "moc_agents_at_work.cpp"
