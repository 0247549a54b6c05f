// The WebCrypto phone pairs with this computer through the user's relay
// channel on the stand-in backend: every envelope of the exchange travels as
// a broadcast, one per part, and the computer's side reads it as the relay
// host does, answering from the registry of paired devices.

#include "phone_peer.h"
#include "random_bytes.h"
#include "relay_fixture.h"

#include "account/account_fixture.h"
#include "relay/assembler.h"
#include "relay/relay_socket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

using namespace MacLink;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class PairingOverTheChannel : public SignedInAccount {
protected:
    std::unique_ptr<RelaySocket> socket(const QString& key, QList<std::pair<QString, QJsonObject>>& heard)
    {
        return std::make_unique<RelaySocket>(
            *auth, key,
            RelaySocket::Callbacks{.track = [key] { return QJsonObject{{u"device"_s, key}}; },
                                   .received = [&heard](const QString& event, const QJsonObject& payload) {
                                       heard.append({event, payload});
                                   }},
            RealtimeChannel::Timing{.firstPause = 5ms, .longestPause = 40ms, .heartbeat = 10s});
    }

    static void send(RelaySocket& from, const QString& event, const Message& parts)
    {
        for (const Envelope& part : parts)
            ASSERT_TRUE(from.broadcast(event, encodeRecord(part)));
    }

    // The computer's side: keeps the requests addressed to it, joins their
    // parts, and answers the pairing ops and one sealed read.
    void answer(const QJsonObject& payload)
    {
        const auto envelope = decodeRecord<Envelope>(payload);
        if (!envelope || envelope->to != relayComputerID)
            return;
        const auto whole = assembler.add(*envelope, QDateTime::currentDateTimeUtc());
        if (!whole)
            return;
        const Envelope& first = whole->front();
        const Addressing reply{.id = first.id, .to = first.from, .from = relayComputerID, .op = first.op};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        switch (first.op) {
        case Op::macKey:
            return send(*computer, u"reply"_s,
                        writeMessage(encodeRecord(MacKeyReply{.key = QString::fromLatin1(devices->agreement().publicKey().x963().toBase64()),
                                                              .pairing = MacKeyReply::scheme}),
                                     reply, {}));
        case Op::pair: {
            const auto nonce = devices->handlePair(*whole, now);
            ASSERT_TRUE(nonce) << nonce.error().message().toStdString();
            return send(*computer, u"reply"_s, writeMessage(encodeRecord(PairChallenge{*nonce}), reply, {}));
        }
        case Op::pairReveal:
            return devices->handlePairReveal(*whole, now, [this, reply](RelayDevices::SealKeyResult key) {
                ASSERT_TRUE(key) << key.error().message().toStdString();
                send(*computer, u"reply"_s, writeMessage(encodeRecord(Done()), reply, {.sealKey = *key}));
            });
        default: {
            const auto opened = devices->openRequest(*whole, now);
            ASSERT_TRUE(opened) << opened.error().message.toStdString();
            const auto record = openPayload(opened->message, std::nullopt, requestLimit);
            ASSERT_TRUE(record);
            return send(*computer, u"reply"_s, writeMessage(*record, reply, {.sealKey = opened->sealKey}));
        }
        }
    }

    // The parts of the reply to `id` that reached the phone, as the phone peer takes them.
    QJsonArray repliesTo(const QString& id) const
    {
        QJsonArray parts;
        for (const auto& [event, payload] : phoneHeard)
            if (event == u"reply"_s && payload.value(u"id"_s).toString() == id)
                parts.append(payload);
        return parts;
    }

    QJsonArray awaitReply(const QString& id)
    {
        EXPECT_TRUE(waitUntil([&] { return !repliesTo(id).isEmpty(); })) << id.toStdString();
        return repliesTo(id);
    }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    MemoryVault memory;
    std::unique_ptr<RelayDevices> devices;
    Assembler assembler;
    QList<std::pair<QString, QJsonObject>> computerHeard;
    QList<std::pair<QString, QJsonObject>> phoneHeard;
    std::unique_ptr<RelaySocket> computer;
    std::unique_ptr<RelaySocket> phoneEnd;
};

} // namespace

TEST_F(PairingOverTheChannel, ThePhoneGetsTheKeyPairsAndIsAnsweredSealed)
{
    PhonePeer phone;
    if (!phone.start())
        GTEST_SKIP() << "node is not on PATH";
    QString phoneCode;
    devices = std::make_unique<RelayDevices>(
        defaults, memory.vault(),
        [&phoneCode](const ApprovalAsk& ask, std::function<void(bool)> allow) { allow(ask.code == phoneCode); },
        PrivateKey::generate(), relayComputerID);
    computer = socket(u"computer"_s, computerHeard);
    phoneEnd = socket(u"phone"_s, phoneHeard);
    computer->start();
    phoneEnd->start();
    ASSERT_TRUE(waitUntil([&] { return computer->isConnected() && phoneEnd->isConnected(); }));
    qsizetype handled = 0;
    const auto serve = [&] {
        while (handled < computerHeard.size()) {
            const auto [event, payload] = computerHeard.at(handled++);
            if (event == u"request"_s)
                answer(payload);
        }
    };
    QObject pump;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, &pump, serve);
    ticking.start(1);

    // The computer's key, asked for without a signature.
    const Envelope askKey{.id = u"k-1"_s, .to = relayComputerID, .from = u"new-phone"_s, .op = Op::macKey};
    send(*phoneEnd, u"request"_s, {askKey});
    const QJsonArray keyReply = awaitReply(u"k-1"_s);
    const auto keyParts = decodeRecord<Envelope>(keyReply.first());
    ASSERT_TRUE(keyParts);
    const auto macKey = decodeRecord<MacKeyReply>(*openPayload({*keyParts}, std::nullopt, requestLimit));
    ASSERT_TRUE(macKey);
    EXPECT_EQ(macKey->pairing, 2);
    const QJsonObject device = phone.ask({{u"cmd"_s, u"init"_s}, {u"macKey"_s, macKey->key}, {u"macId"_s, relayComputerID}});
    const QJsonObject committed = phone.ask({{u"cmd"_s, u"commit"_s}});

    const auto phoneSends = [&](const QString& id, Op op, const QJsonObject& record, bool seal) {
        send(*phoneEnd, u"request"_s,
             phone.sends({{u"cmd"_s, u"send"_s}, {u"id"_s, id}, {u"op"_s, enumName(op)},
                          {u"payload"_s, QString::fromUtf8(QJsonDocument(record).toJson())}, {u"seal"_s, seal},
                          {u"sign"_s, true}, {u"ts"_s, QDateTime::currentMSecsSinceEpoch()}}));
    };
    phoneSends(u"p-1"_s, Op::pair,
               {{u"key"_s, device.value(u"key"_s)}, {u"name"_s, u"Ann's phone"_s}, {u"kind"_s, u"phone"_s},
                {u"agreementKey"_s, device.value(u"agreementKey"_s)}, {u"macKey"_s, macKey->key},
                {u"commitment"_s, committed.value(u"commitment"_s)}},
               false);
    const auto challengePart = decodeRecord<Envelope>(awaitReply(u"p-1"_s).first());
    ASSERT_TRUE(challengePart);
    const auto challenge = decodeRecord<PairChallenge>(*openPayload({*challengePart}, std::nullopt, requestLimit));
    ASSERT_TRUE(challenge);
    phoneCode = phone.ask({{u"cmd"_s, u"code"_s}, {u"macNonce"_s, challenge->nonce}}).value(u"code"_s).toString();

    phoneSends(u"r-1"_s, Op::pairReveal, {{u"nonce"_s, committed.value(u"nonce"_s)}}, false);
    EXPECT_EQ(phone.ask({{u"cmd"_s, u"open"_s}, {u"envelopes"_s, awaitReply(u"r-1"_s)}}).value(u"payload"_s), u"{}"_s);
    ASSERT_EQ(devices->devices().size(), 1);
    EXPECT_EQ(devices->devices().front().name, u"Ann's phone"_s);

    // Allowed now, the phone's sealed request is admitted and answered sealed,
    // in several parts each way.
    const QString text = QString::fromLatin1(randomBytes(150'000).toBase64());
    phoneSends(u"s-1"_s, Op::save, {{u"checkout"_s, u"/home/ann/app"_s}, {u"path"_s, u"a.txt"_s}, {u"text"_s, text}, {u"expected"_s, u""_s}}, true);
    const QJsonArray replyParts = awaitReply(u"s-1"_s);
    ASSERT_TRUE(waitUntil([&] { return repliesTo(u"s-1"_s).size() == replyParts.first()[u"parts"_s].toInt(); }));
    EXPECT_GT(repliesTo(u"s-1"_s).size(), 1);
    const QJsonObject opened = phone.ask({{u"cmd"_s, u"open"_s}, {u"envelopes"_s, repliesTo(u"s-1"_s)}});
    EXPECT_EQ(QJsonDocument::fromJson(opened.value(u"payload"_s).toString().toUtf8()).object().value(u"text"_s).toString(), text);
}
