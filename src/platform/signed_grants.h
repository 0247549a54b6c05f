#pragma once

#include "platform/keychain.h"

#include <QByteArray>
#include <QHash>
#include <QStringView>

#include <expected>
#include <optional>

class Defaults;

// Grants the user gave (which repositories may run language tools, what an
// agent may run) are kept in the settings file, which agents can write too. So
// each is stored with an HMAC-SHA256 over its key and value, made with a key
// that only the keychain holds: a value that anyone else wrote or changed, or
// copied from another key, has no matching signature and is not taken, so the
// user is asked again.
//
// The signing key is made on the first write and kept for the life of the
// object once read, so the app holds one object for the process. Use on the
// interface thread.
class SignedGrants {
public:
    // The keychain item that holds the signing key.
    static constexpr QStringView signingKeyName = u"grantSigningKey";

    explicit SignedGrants(Keychain keychain);

    // The data stored under `key` when `signatureKey` holds its signature.
    // Nothing when there is none, when the signature does not match, or when
    // the keychain cannot be reached; why is logged, once for each stored value
    // and reason, as a grant is read again and again.
    std::optional<QByteArray> read(const Defaults& defaults, QStringView key, QStringView signatureKey);

    // Stores `value` under `key` and its signature under `signatureKey`. When the
    // keychain cannot sign, both are removed instead, so no earlier grant
    // outlives the user's newer answer, and the error is logged and returned.
    std::expected<void, KeychainError> write(Defaults& defaults, QStringView key, QStringView signatureKey,
                                             const QByteArray& value);

private:
    enum class WhenMissing { fail, create };

    std::expected<QByteArray, KeychainError> signingKey(WhenMissing whenMissing);
    void reject(QStringView key, const QByteArray& stored, const QString& reason);

    Keychain m_keychain;
    std::optional<QByteArray> m_signingKey;
    // By key: the stored value, signature and reason last logged.
    QHash<QString, QByteArray> m_lastRejection;
};
