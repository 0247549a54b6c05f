/*
 * Keeps a session's history numbered and bounded, and finds the requests still open by reading
 * that history back.
 */
#include "agents/headless_session.h"

#include <QSet>

const AgentEvent& HeadlessSession::record(AgentEvent event)
{
    event.session = id;
    // Numbers go on from the last kept event, so trimming never reuses one: after 3001 events the
    // list holds 2 to 3001.
    event.seq = events.isEmpty() ? 1 : events.constLast().seq + 1;
    events.append(std::move(event));
    if (events.size() > eventLimit)
        events.remove(0, events.size() - eventLimit);
    updated = QDateTime::currentDateTimeUtc();
    return events.constLast();
}

QList<AgentEvent> HeadlessSession::pendingAsks() const
{
    if (stream.asking.isEmpty())
        return {};
    QSet<QString> answered;
    for (const AgentEvent& event : events)
        if (event.kind == AgentEvent::Kind::answered && event.request)
            answered.insert(*event.request);
    QList<AgentEvent> pending;
    for (const AgentEvent& event : events)
        if (event.kind == AgentEvent::Kind::ask && !(event.request && answered.contains(*event.request)))
            pending << event;
    return pending;
}
