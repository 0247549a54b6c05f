#pragma once

#include <QString>

// A request that got no HTTP answer. Statuses are answers, never this error:
// a client judges 4xx and 5xx itself.
struct TransportError {
    enum class Kind {
        // No route to the server: no network, unknown host.
        offline,
        // The server's host turned the connection away.
        refused,
        // The connection was made, then closed before the whole answer came.
        closed,
        timedOut,
        // The server's certificate did not verify; the request was not sent.
        certificateRefused,
        // The answer was not an HTTP response (another scheme, or garbage).
        badServerResponse,
        // The body passed the size the request allows; the rest was not read.
        tooLarge,
        // A redirect that may not be followed: off https, nowhere, or to
        // another site with a body the request carried.
        redirectRefused,
        failed,
    };

    Kind kind = Kind::failed;
    // The network layer's own words ("Host github.com not found"): for the
    // log, never for the user.
    QString detail;

    // What went wrong and what to do about it, in the app's words.
    QString message() const;
    bool operator==(const TransportError&) const = default;
};
