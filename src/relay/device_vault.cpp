#include "relay/device_vault.h"

#include "relay/strict_base64.h"

#include "platform/background_work.h"
#include "platform/keychain.h"
#include "platform/log.h"

#include <QFuture>

#include <memory>

namespace MacLink {

namespace {

const QString devicesItem = QStringLiteral("relay-devices");
const QString agreementItem = QStringLiteral("relay-agreement-key");

// The item's bytes; none when the keychain holds no such item.
std::expected<std::optional<QByteArray>, KeychainError> itemIn(const Keychain& keychain, const QString& name)
{
    auto bytes = keychain.read(name);
    if (bytes)
        return std::optional(std::move(*bytes));
    if (bytes.error().kind() == KeychainError::Kind::notFound)
        return std::nullopt;
    return std::unexpected(bytes.error());
}

std::expected<VaultContents, KeychainError> openVault(const Keychain& keychain)
{
    const auto devices = itemIn(keychain, devicesItem);
    if (!devices)
        return std::unexpected(devices.error());
    const auto scalar = itemIn(keychain, agreementItem);
    if (!scalar)
        return std::unexpected(scalar.error());
    const auto decoded = *devices ? decodeBase64(**devices) : std::nullopt;
    if (*scalar)
        if (const auto bytes = decodeBase64(**scalar))
            if (auto key = PrivateKey::fromScalar(*bytes))
                return VaultContents{.devices = decoded, .agreement = std::move(*key)};
    PrivateKey made = PrivateKey::generate();
    if (const auto written = keychain.write(agreementItem, made.scalar().toBase64()); !written)
        return std::unexpected(written.error());
    return VaultContents{.devices = decoded, .agreement = std::move(made)};
}

} // namespace

DeviceVault DeviceVault::inKeychain(const Keychain& keychain)
{
    // Each write waits for the one before it, on the pool.
    auto last = std::make_shared<QFuture<void>>(QtFuture::makeReadyFuture());
    return {
        .open = [keychain] { return openVault(keychain); },
        .save =
            [keychain, last](const QByteArray& bytes) {
                *last = afterInBackground(*last, [keychain, text = bytes.toBase64()] {
                    if (const auto written = keychain.write(devicesItem, text); !written)
                        qCWarning(lcRelay, "Could not keep the paired devices: %s",
                                  qUtf8Printable(written.error().message()));
                });
            },
    };
}

} // namespace MacLink
