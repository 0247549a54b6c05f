#include "platform/transport_error.h"

QString TransportError::message() const
{
    switch (kind) {
    case Kind::offline:
        return QStringLiteral("The server could not be reached. Check that this computer is online, then try again.");
    case Kind::refused:
        return QStringLiteral("The server turned the connection away. It may be down for a while; try again later.");
    case Kind::closed:
        return QStringLiteral("The server closed the connection before it had answered. Trying again is usually "
                              "enough.");
    case Kind::timedOut:
        return QStringLiteral("The server took too long to answer. Try again in a moment.");
    case Kind::certificateRefused:
        return QStringLiteral("The server's certificate could not be verified, so nothing was sent. A network that "
                              "intercepts secure connections does this.");
    case Kind::badServerResponse:
        return QStringLiteral("The server's answer was not a web answer. Check the address it was asked at.");
    case Kind::tooLarge:
        return QStringLiteral("The server's answer was too large to read.");
    case Kind::redirectRefused:
        return QStringLiteral("The server redirected the request somewhere it may not carry what it holds, so the "
                              "redirect was not followed and nothing was sent there. Check the server's address.");
    case Kind::failed:
        return QStringLiteral("The request did not get through. Check the connection, then try again.");
    }
    return {};
}
