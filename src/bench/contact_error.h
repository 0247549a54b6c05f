#pragma once

#include <QString>

#include <optional>

// Why the account's web API did not take a message. The texts are the account
// client's own, so the bug report shows them unchanged.
struct ContactError {
    enum class Kind {
        // 429: the service takes three messages every ten minutes.
        rateLimited,
        // 401 with "mfa_required": the session waits for its authenticator code.
        needsCode,
        // Any other 401.
        rejectedToken,
        // Any other status outside 200 to 299, with the body's "error" text.
        rejected,
        // The service could not be reached: no network, or its host unknown.
        offline,
        // The connection was made but no answer came: closed, or timed out.
        noAnswer,
        // The service's host turned the connection away.
        refused,
        // Anything else that kept the request from completing (no session
        // token, a failure the network layer names itself).
        transport,
    };

    Kind kind = Kind::transport;
    int status = 0;
    // The body's "error" text for `rejected`; the reason for `transport`.
    std::optional<QString> detail;

    QString message() const;

    friend bool operator==(const ContactError&, const ContactError&) = default;
};
