/*
 * Files each part under its message's id, after dropping messages past the age limit, and hands a
 * message back once enough parts are held. m_size mirrors the sum of the pending sizes, so a
 * change to one must reach the other.
 */
#include "relay/assembler.h"

namespace MacLink {

void Assembler::drop(const QString& id)
{
    m_size -= m_pending.value(id).size;
    m_pending.remove(id);
}

std::optional<Message> Assembler::add(const Envelope& envelope, const QDateTime& now)
{
    if (envelope.parts < 1 || envelope.parts > mostParts)
        return std::nullopt;
    if (envelope.part < 0 || envelope.part >= envelope.parts)
        return std::nullopt;
    if (envelope.parts == 1)
        return Message{envelope};

    // Ids are gathered first because removing entries would upset the running iteration.
    QStringList stale;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it->since.msecsTo(now) > oldestSeconds * 1000)
            stale.append(it.key());
    }
    for (const QString& id : stale)
        drop(id);

    Pending& pending = m_pending[envelope.id];
    if (!pending.since.isValid())
        pending.since = now;
    // A resent part replaces the held one, so only the difference counts: 100 bytes over 80 adds
    // 20.
    const qint64 old = pending.parts.contains(envelope.part) ? pending.parts.value(envelope.part).data.size() : 0;
    pending.parts.insert(envelope.part, envelope);
    const qint64 delta = envelope.data.size() - old;
    pending.size += delta;
    m_size += delta;

    while (m_size > mostHeld) {
        auto oldest = m_pending.cbegin();
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
            if (it->since < oldest->since)
                oldest = it;
        }
        drop(oldest.key());
    }

    // Looked up again, as the loop above may have dropped this very message and left `pending`
    // dangling.
    const auto held = m_pending.constFind(envelope.id);
    if (held == m_pending.cend() || held->parts.size() != envelope.parts)
        return std::nullopt;
    Message whole = held->parts.values();
    drop(envelope.id);
    return whole;
}

} // namespace MacLink
