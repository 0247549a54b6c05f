#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

class Defaults;

// Where the hosted account lives, read from the settings once and then fixed
// for the life of the process. Tokens go only to these addresses, so an
// address counts only when it is https, or plain http to this machine (the
// tests' stand-in); anything else leaves it unset.
struct BackendConfig {
    // The hosted backend's base address; none when unset.
    std::optional<QUrl> baseURL;
    QByteArray anonKey;
    // The account web API's base address; none when unset.
    std::optional<QUrl> siteURL;

    static BackendConfig fromSettings(const Defaults& defaults);
    // Whether there is a backend to sign in to: an address and its key.
    bool isSet() const { return baseURL.has_value() && !anonKey.isEmpty(); }
    // Whether a token may travel to `url`: https, or plain http to this
    // machine, with no user part or query to smuggle it elsewhere.
    static bool takesTokens(const QUrl& url);
    // `base` with the path components of `path` appended after one slash, or
    // none when there is no base address.
    static std::optional<QUrl> address(const std::optional<QUrl>& base, const QString& path);
};
