#pragma once

// The relay host on the stand-in backend's realtime channel, signed in with
// the relay setting on, and a phone's end of the same account channel that
// sends requests and keeps every broadcast it hears.

#include "relay_fixture.h"

#include "account/account_fixture.h"
#include "relay/phone_relay.h"
#include "relay/relay_socket.h"
#include "platform/defaults_keys.h"

#include <QJsonArray>

class RelayOverTheChannel : public SignedInAccount {
protected:
    static constexpr RealtimeChannel::Timing quick{.firstPause = std::chrono::milliseconds(5),
                                                   .longestPause = std::chrono::milliseconds(40),
                                                   .heartbeat = std::chrono::seconds(10)};

    // The registry, the host and the phone's end, both joined.
    void startRelay(MacLink::RelayDevices::Confirm confirm, QList<MacLink::Checkout> offered = {},
                    MacLink::KeepAwake::Setup keepAwake = {})
    {
        devices = std::make_unique<MacLink::RelayDevices>(defaults, memory.vault(), std::move(confirm), relayComputerID);
        checkouts = std::move(offered);
        relay = std::make_unique<MacLink::PhoneRelay>(MacLink::PhoneRelay::Setup{
            .defaults = defaults, .devices = *devices, .checkouts = [this] { return checkouts; }, .timing = quick,
            .keepAwake = std::move(keepAwake)});
        defaults.setBool(DefaultsKeys::relayEnabled, true);
        relay->watch(*auth);
        phoneEnd = std::make_unique<RelaySocket>(
            *auth, QStringLiteral("phone"),
            RelaySocket::Callbacks{.track = {},
                                   .received = [this](const QString& event, const QJsonObject& payload) {
                                       phoneHeard.append({event, payload});
                                   }},
            quick);
        phoneEnd->start();
        ASSERT_TRUE(waitUntil([&] { return relay->socket() && relay->socket()->isConnected() && phoneEnd->isConnected(); }));
    }

    void send(const MacLink::Message& parts)
    {
        for (const MacLink::Envelope& part : parts)
            ASSERT_TRUE(phoneEnd->broadcast(QStringLiteral("request"), MacLink::encodeRecord(part)));
    }

    // The parts of the reply to `id` that reached the phone so far.
    QJsonArray repliesTo(const QString& id) const
    {
        QJsonArray parts;
        for (const auto& [event, payload] : phoneHeard)
            if (event == u"reply" && payload.value(u"id").toString() == id)
                parts.append(payload);
        return parts;
    }

    // Every part of the reply to `id`, once all have come.
    QJsonArray awaitReply(const QString& id)
    {
        const bool whole = waitUntil([&] {
            const QJsonArray parts = repliesTo(id);
            return !parts.isEmpty() && parts.size() == parts.first()[u"parts"].toInt();
        });
        EXPECT_TRUE(whole) << id.toStdString();
        return repliesTo(id);
    }

    MacLink::Message decoded(const QJsonArray& parts)
    {
        MacLink::Message message;
        for (const QJsonValue& part : parts) {
            const auto envelope = MacLink::decodeRecord<MacLink::Envelope>(part);
            EXPECT_TRUE(envelope);
            if (envelope)
                message.append(*envelope);
        }
        return message;
    }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    MemoryVault memory;
    const MacLink::PrivateKey& agreement = memory.agreement;
    QList<MacLink::Checkout> checkouts;
    std::unique_ptr<MacLink::RelayDevices> devices;
    std::unique_ptr<MacLink::PhoneRelay> relay;
    QList<std::pair<QString, QJsonObject>> phoneHeard;
    std::unique_ptr<RelaySocket> phoneEnd;
};
