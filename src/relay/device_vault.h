#pragma once

#include "relay/p256_key.h"

#include <QByteArray>

#include <functional>
#include <optional>

class Keychain;

namespace MacLink {

// Where the list of paired devices is kept: the keychain for the app, memory
// in tests. `load` gives none when nothing is kept; `save` drops failures,
// which never reach the user.
struct DeviceVault {
    std::function<std::optional<QByteArray>()> load;
    std::function<void(const QByteArray&)> save;

    // The item "relay-devices" of `keychain`, as base64 text. Text that is not
    // base64 reads as nothing, so the list kept there is started afresh.
    static DeviceVault inKeychain(const Keychain& keychain);
};

// This computer's key-agreement key from the item "relay-agreement-key" of
// `keychain`; when it is missing or unreadable, a new key stored there.
// Devices paired against a replaced key must pair again.
PrivateKey agreementKeyIn(const Keychain& keychain);

} // namespace MacLink
