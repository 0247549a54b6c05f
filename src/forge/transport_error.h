#pragma once

#include <QString>

// A request that got no HTTP answer. Statuses are answers, never this error:
// a client judges 4xx and 5xx itself.
struct TransportError {
    enum class Kind {
        // No route to the server: no network, refused connection, unknown host.
        offline,
        timedOut,
        // The server's certificate did not verify; the request was not sent.
        certificateRefused,
        // The answer was not an HTTP response (another scheme, or garbage).
        badServerResponse,
        failed,
    };

    Kind kind = Kind::failed;
    // The network layer's own words, shown to the user as they are.
    QString detail;

    QString message() const;
    bool operator==(const TransportError&) const = default;
};
