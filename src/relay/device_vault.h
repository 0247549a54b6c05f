#pragma once

#include "relay/p256_key.h"

#include "platform/keychain_error.h"

#include <QByteArray>

#include <expected>
#include <functional>
#include <optional>

class Keychain;

namespace MacLink {

// What the vault holds for the relay: the kept device list, none before the
// first is kept, and this computer's key-agreement key.
struct VaultContents {
    std::optional<QByteArray> devices;
    PrivateKey agreement;
};

// Where the list of paired devices and the agreement key are kept: the
// keychain for the app, memory in tests.
struct DeviceVault {
    // Reads what is kept, making and keeping the agreement key when there is
    // none yet. Runs on the pool: a keychain may take minutes to answer. Any
    // failure but a missing item is the answer, with nothing written, so a
    // keychain that is locked or gone never reads as "no devices".
    std::function<std::expected<VaultContents, KeychainError>()> open;
    // Keeps the list; returns at once, and writes keep their order.
    std::function<void(const QByteArray&)> save;

    // The items "relay-devices" (base64 text) and "relay-agreement-key" of
    // `keychain`. A list that is not base64 reads as none, so it is started
    // afresh; a key that is not one is replaced, and devices paired against
    // it must pair again.
    static DeviceVault inKeychain(const Keychain& keychain);
};

} // namespace MacLink
