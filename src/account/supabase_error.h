#pragma once

#include "account/read_failure.h"
#include "account/tavrin_error.h"
#include "platform/transport_error.h"
#include "platform/keychain_error.h"

#include <QString>

#include <optional>

// The failure of every request to the hosted backend, with the sentence the
// screens show unchanged. Besides the backend's own refusals it carries what
// passes through its clients unchanged: a request without an HTTP answer, a
// reply that could not be read, the keychain's refusal. A row-table request
// names its table in `view`, which the log's text starts with and the
// user's never does.
struct SupabaseError {
    enum class Kind {
        // A status outside 2xx, with `status` and `message`.
        rejected,
        // No usable backend address: none set, malformed, or plain http to
        // anything but this machine.
        notConfigured,
        notSignedIn,
        noSession,
        needsCode,
        codeRejected,
        transport,
        unreadable,
        keychain,
        // The account web API's own refusal, in `account`.
        account,
        // The local stack caches refused a fetch or a save; `message` says why.
        store,
    };

    Kind kind = Kind::rejected;
    int status = 0;
    std::optional<QString> message;
    TransportError transport;
    ReadFailure read;
    std::optional<KeychainError> keychain;
    std::optional<TavrinError> account;
    // The table whose read or write failed, when a row-table request did.
    QString view;

    static SupabaseError of(Kind kind) { return SupabaseError{.kind = kind}; }
    static SupabaseError of(TavrinError::Kind kind, QString name = {}, QString by = {})
    {
        return SupabaseError{.kind = Kind::account, .account = TavrinError{kind, std::move(name), std::move(by)}};
    }
    static SupabaseError rejection(int status, std::optional<QString> message)
    {
        return SupabaseError{.kind = Kind::rejected, .status = status, .message = std::move(message)};
    }

    // The user-facing text.
    QString errorDescription() const;
    // The text for the log: the user's, after the table whose request failed.
    QString logText() const;
    // A refusal body's own words: the first non-empty of "message", "msg",
    // "error_description" and "error" of a JSON object, else the text itself.
    static std::optional<QString> readableMessage(const std::optional<QString>& message);
    // Whether the backend refused a write because the row already exists: a
    // 409, or the database's unique-key code as a JSON string in the body.
    bool isDuplicate() const;
};
