/*
 * Derives what stands below the transcript from the session's pending requests: with three
 * waiting, the first sets the kind and two count as others.
 */
#include "chat/chat_bottom.h"

#include "agents/headless_session.h"

ChatBottom ChatBottom::of(const HeadlessSession* session)
{
    if (!session)
        return {};
    const QList<AgentEvent> pending = session->pendingAsks();
    if (pending.isEmpty())
        return {};
    const AgentEvent& first = pending.constFirst();
    return ChatBottom{.kind = first.questions ? Kind::question : Kind::approval,
                      .ask = first,
                      .othersWaiting = int(pending.size() - 1)};
}
