#include "relay/device_vault.h"

#include "relay/strict_base64.h"

#include "platform/keychain.h"

namespace MacLink {

namespace {

const QString devicesItem = QStringLiteral("relay-devices");
const QString agreementItem = QStringLiteral("relay-agreement-key");

std::optional<QByteArray> base64Item(const Keychain& keychain, const QString& name)
{
    const auto text = keychain.read(name);
    if (!text)
        return std::nullopt;
    return decodeBase64(*text);
}

} // namespace

DeviceVault DeviceVault::inKeychain(const Keychain& keychain)
{
    return {
        .load = [keychain] { return base64Item(keychain, devicesItem); },
        .save = [keychain](const QByteArray& bytes) { (void)keychain.write(devicesItem, bytes.toBase64()); },
    };
}

PrivateKey agreementKeyIn(const Keychain& keychain)
{
    if (const auto scalar = base64Item(keychain, agreementItem)) {
        if (auto key = PrivateKey::fromScalar(*scalar))
            return std::move(*key);
    }
    PrivateKey made = PrivateKey::generate();
    (void)keychain.write(agreementItem, made.scalar().toBase64());
    return made;
}

} // namespace MacLink
