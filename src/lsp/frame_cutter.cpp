#include "lsp/frame_cutter.h"

void FrameCutter::feed(const QByteArray& chunk)
{
    const std::lock_guard lock(m_lock);
    if (m_broken)
        return;
    m_reader.append(chunk);
    while (true) {
        auto body = m_reader.next();
        if (!body) {
            m_broken = true;
            // Let go of what was buffered: nothing will ever be cut from it.
            m_reader = {};
            m_break(body.error());
            return;
        }
        if (!*body) {
            if (m_waiting && m_toldWaiting != m_cut && m_reader.awaitedHeader()) {
                m_toldWaiting = m_cut;
                m_waiting(m_cut);
            }
            return;
        }
        ++m_cut;
        if (auto value = JSON::parse(**body))
            m_deliver(std::move(*value));
        else if (m_unreadable)
            m_unreadable(UnreadableMessage::of(**body, value.error().offset));
    }
}

std::optional<LSPFrameReader::Failure> FrameCutter::breakStalled(quint64 frame)
{
    const std::lock_guard lock(m_lock);
    if (m_broken || m_cut != frame)
        return std::nullopt;
    const std::optional<QString> header = m_reader.awaitedHeader();
    if (!header)
        return std::nullopt;
    m_broken = true;
    m_reader = {};
    return LSPFrameReader::Failure{LSPFrameReader::Failure::Kind::stalled, *header};
}

bool FrameCutter::isBroken() const
{
    const std::lock_guard lock(m_lock);
    return m_broken;
}

std::optional<QString> FrameCutter::unframedStart() const
{
    const std::lock_guard lock(m_lock);
    if (m_broken || m_cut > 0 || m_reader.buffered() == 0)
        return std::nullopt;
    return LSPFrameReader::excerpt(m_reader.pending());
}
