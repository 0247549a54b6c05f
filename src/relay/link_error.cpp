#include "relay/link_error.h"

namespace MacLink {

QString LinkError::message() const
{
    switch (m_kind) {
    case Kind::refused:
        return m_detail;
    case Kind::garbled:
        return QStringLiteral("The computer's answer came through garbled.");
    case Kind::noMac:
        return QStringLiteral("Your computer isn't reachable. It may be asleep, or Tavrin isn't running on it.");
    case Kind::timedOut:
        return QStringLiteral("Your computer didn't answer in time.");
    case Kind::tooLarge:
        return QStringLiteral("That message was too large to open.");
    case Kind::noKey:
        return QStringLiteral("This message is sealed for another device.");
    case Kind::unreadable:
        return QStringLiteral("A sealed message couldn't be opened.");
    case Kind::unsealable:
        return QStringLiteral("This computer couldn't seal its answer.");
    case Kind::corrupt:
        return QStringLiteral("The message's compressed data is damaged: %1").arg(m_detail);
    case Kind::undecodable:
        return QStringLiteral("The message couldn't be read: %1").arg(m_detail);
    }
    return {};
}

} // namespace MacLink
