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
        if (!*body)
            return;
        m_cutAny = true;
        if (auto value = JSON::parse(**body))
            m_deliver(std::move(*value));
    }
}

bool FrameCutter::isBroken() const
{
    const std::lock_guard lock(m_lock);
    return m_broken;
}

std::optional<QString> FrameCutter::unframedStart() const
{
    const std::lock_guard lock(m_lock);
    if (m_broken || m_cutAny || m_reader.buffered() == 0)
        return std::nullopt;
    return LSPFrameReader::excerpt(m_reader.pending());
}
