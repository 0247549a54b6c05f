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
        // The request did not complete (no answer, time-out, no session token).
        transport,
    };

    Kind kind = Kind::transport;
    int status = 0;
    // The body's "error" text for `rejected`; the transport's reason for `transport`.
    std::optional<QString> detail;

    QString message() const;

    friend bool operator==(const ContactError&, const ContactError&) = default;
};
