#pragma once

// A registry of paired devices on a settings file and a vault in memory of
// their own, and devices made here with real keys that sign and seal their
// requests as a phone does.

#include "relay/pairing_checks.h"
#include "relay/payload.h"
#include "relay/record_coding.h"
#include "relay/relay_devices.h"

#include "platform/defaults.h"
#include "support/wait_until.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

inline const QString relayComputerID = QStringLiteral("0d6e3c1a-52b4-4a8f-9f3e-7c2b1a6d5e40");

// A vault in memory: the list kept, the agreement key, and the failure a
// keychain would give instead of either.
struct MemoryVault {
    std::optional<QByteArray> kept;
    MacLink::PrivateKey agreement = MacLink::PrivateKey::generate();
    std::optional<KeychainError> failure;
    // Runs on the pool before the vault answers, as a slow keychain takes
    // its time there.
    std::function<void()> beforeAnswer;
    int opens = 0;
    int saves = 0;

    MacLink::DeviceVault vault()
    {
        return {.open = [this]() -> std::expected<MacLink::VaultContents, KeychainError> {
                    ++opens;
                    if (beforeAnswer)
                        beforeAnswer();
                    if (failure)
                        return std::unexpected(*failure);
                    return MacLink::VaultContents{.devices = kept, .agreement = agreement};
                },
                .save = [this](const QByteArray& bytes) {
                    kept = bytes;
                    ++saves;
                }};
    }
};

// Opens `registry`'s vault and waits until it has been read.
inline void readVault(MacLink::RelayDevices& registry)
{
    registry.openVault();
    EXPECT_TRUE(waitUntil([&] { return registry.vault() != MacLink::RelayDevices::Vault::opening; }));
}

struct RelayTestDevice {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    MacLink::PrivateKey signing = MacLink::PrivateKey::generate();
    MacLink::PrivateKey agreement = MacLink::PrivateKey::generate();

    QString key() const { return QString::fromLatin1(signing.publicKey().x963().toBase64()); }
    QString agreementKey() const { return QString::fromLatin1(agreement.publicKey().x963().toBase64()); }

    MacLink::RelayDevices::Device record(const QString& name = QStringLiteral("Pocket")) const
    {
        return {.id = id, .name = name, .kind = QStringLiteral("phone"), .key = key(),
                .added = QDateTime::currentDateTimeUtc(), .agreementKey = agreementKey()};
    }

    // This device's seal key with the computer whose agreement key is `computer`.
    QByteArray sealKeyWith(const MacLink::PrivateKey& computer) const
    {
        return MacLink::deriveSealKey(*agreement.sharedSecret(computer.publicKey()), id, relayComputerID).value();
    }

    // A request as the device sends it: signed at `ts`, sealed when a key is given.
    MacLink::Message request(MacLink::Op op, const QJsonObject& record, qint64 ts,
                             std::optional<QByteArray> sealKey,
                             const QString& requestID = QUuid::createUuid().toString(QUuid::WithoutBraces)) const
    {
        return MacLink::writeMessage(record, {.id = requestID, .to = relayComputerID, .from = id, .op = op},
                                     {.sealKey = std::move(sealKey), .signer = &signing, .signedAt = ts})
            .value();
    }
};

class RelayRegistryTest : public testing::Test {
protected:
    // A registry over this test's settings and vault, as a fresh start makes it.
    std::unique_ptr<MacLink::RelayDevices> makeRegistry(MacLink::RelayDevices::Confirm confirm = {})
    {
        if (!confirm)
            confirm = [this](const MacLink::ApprovalAsk& ask, std::function<void(bool)> answer) {
                asked.push_back(ask);
                pendingAnswer = std::move(answer);
            };
        auto registry = std::make_unique<MacLink::RelayDevices>(defaults, memory.vault(), std::move(confirm),
                                                                relayComputerID);
        readVault(*registry);
        return registry;
    }

    static qint64 nowMs(const QDateTime& now) { return now.toMSecsSinceEpoch(); }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    MemoryVault memory;
    const MacLink::PrivateKey& agreement = memory.agreement;
    std::vector<MacLink::ApprovalAsk> asked;
    std::function<void(bool)> pendingAnswer;
};
