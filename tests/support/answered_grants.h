#pragma once

#include "platform/signed_grants.h"
#include "support/wait_until.h"

#include <QRandomGenerator>

// Signed grants whose keychain has answered with a signing key by the time
// they are made, making one when it holds none, so that a test of what uses
// the grants checks and stores them at once.
class AnsweredGrants : public SignedGrants {
public:
    explicit AnsweredGrants(const Keychain& keychain) : SignedGrants(withSigningKey(keychain))
    {
        waitUntil([this] { return !waitsForKeychain(); });
    }

private:
    static Keychain withSigningKey(const Keychain& keychain)
    {
        const QString name = signingKeyName.toString();
        if (const auto stored = keychain.read(name);
            !stored && stored.error().kind() == KeychainError::Kind::notFound) {
            QByteArray key(32, '\0');
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
            (void)keychain.write(name, key);
        }
        return keychain;
    }
};
