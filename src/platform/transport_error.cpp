#include "platform/transport_error.h"

QString TransportError::message() const
{
    if (!detail.isEmpty())
        return detail;
    switch (kind) {
    case Kind::offline:
        return QStringLiteral("The server could not be reached.");
    case Kind::refused:
        return QStringLiteral("The server refused the connection.");
    case Kind::closed:
        return QStringLiteral("The server closed the connection.");
    case Kind::timedOut:
        return QStringLiteral("The request timed out.");
    case Kind::certificateRefused:
        return QStringLiteral("The server's certificate could not be verified.");
    case Kind::badServerResponse:
        return QStringLiteral("The server's answer was not an HTTP response.");
    case Kind::tooLarge:
        return QStringLiteral("The server's answer was too large.");
    case Kind::failed:
        return QStringLiteral("The request failed.");
    }
    return {};
}
