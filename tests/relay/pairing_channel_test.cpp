// The WebCrypto phone pairs with the relay host through the user's relay
// channel on the stand-in backend: every envelope of the exchange travels as
// a broadcast, one per part, both ways; once allowed, the phone's sealed
// requests are answered sealed, and it opens what comes back.

#include "phone_peer.h"
#include "random_bytes.h"
#include "relay_channel_fixture.h"

#include "relay/request_dispatcher.h"

#include <QJsonDocument>

using namespace MacLink;
using namespace Qt::StringLiterals;

TEST_F(RelayOverTheChannel, ThePhoneGetsTheKeyPairsAndIsAnsweredSealed)
{
    PhonePeer phone;
    if (!phone.start())
        GTEST_SKIP() << "node is not on PATH";
    QString phoneCode;
    const Checkout offered{.id = u"/home/ann/app"_s, .name = u"app"_s, .branch = u"main"_s, .place = u"~/app"_s,
                           .isMain = true, .onDefault = true};
    startRelay([&phoneCode](const ApprovalAsk& ask, std::function<void(bool)> allow) { allow(ask.code == phoneCode); },
               {offered});

    // The computer's key, asked for without a signature.
    const Envelope askKey{.id = u"k-1"_s, .to = relayComputerID, .from = u"new-phone"_s, .op = Op::macKey};
    send({askKey});
    const auto keyParts = decoded(awaitReply(u"k-1"_s));
    ASSERT_EQ(keyParts.size(), 1);
    const auto macKey = decodeRecord<MacKeyReply>(*openPayload(keyParts, std::nullopt, requestLimit));
    ASSERT_TRUE(macKey);
    EXPECT_EQ(macKey->pairing, 2);
    const QJsonObject device = phone.ask({{u"cmd"_s, u"init"_s}, {u"macKey"_s, macKey->key}, {u"macId"_s, relayComputerID}});
    const QJsonObject committed = phone.ask({{u"cmd"_s, u"commit"_s}});

    const auto phoneSends = [&](const QString& id, Op op, const QJsonObject& record, bool seal) {
        send(phone.sends({{u"cmd"_s, u"send"_s}, {u"id"_s, id}, {u"op"_s, enumName(op)},
                          {u"payload"_s, QString::fromUtf8(QJsonDocument(record).toJson())}, {u"seal"_s, seal},
                          {u"sign"_s, true}, {u"ts"_s, QDateTime::currentMSecsSinceEpoch()}}));
    };
    const auto phoneOpens = [&](const QString& id) {
        return phone.ask({{u"cmd"_s, u"open"_s}, {u"envelopes"_s, awaitReply(id)}}).value(u"payload"_s).toString();
    };
    phoneSends(u"p-1"_s, Op::pair,
               {{u"key"_s, device.value(u"key"_s)}, {u"name"_s, u"Ann's phone"_s}, {u"kind"_s, u"phone"_s},
                {u"agreementKey"_s, device.value(u"agreementKey"_s)}, {u"macKey"_s, macKey->key},
                {u"commitment"_s, committed.value(u"commitment"_s)}},
               false);
    const auto challengeParts = decoded(awaitReply(u"p-1"_s));
    ASSERT_EQ(challengeParts.size(), 1);
    const auto challenge = decodeRecord<PairChallenge>(*openPayload(challengeParts, std::nullopt, requestLimit));
    ASSERT_TRUE(challenge);
    phoneCode = phone.ask({{u"cmd"_s, u"code"_s}, {u"macNonce"_s, challenge->nonce}}).value(u"code"_s).toString();

    phoneSends(u"r-1"_s, Op::pairReveal, {{u"nonce"_s, committed.value(u"nonce"_s)}}, false);
    EXPECT_EQ(phoneOpens(u"r-1"_s), u"{}"_s);
    ASSERT_EQ(devices->devices().size(), 1);
    EXPECT_EQ(devices->devices().front().name, u"Ann's phone"_s);

    // Allowed now, the phone is told the checkouts offered, sealed for it.
    phoneSends(u"c-1"_s, Op::checkouts, {}, true);
    EXPECT_EQ(QJsonDocument::fromJson(phoneOpens(u"c-1"_s).toUtf8()).array(), QJsonArray{encodeRecord(offered)});

    // A request in several parts is joined, admitted and opened; what this
    // computer does not serve yet is refused inside the seal.
    const QString text = QString::fromLatin1(randomBytes(150'000).toBase64());
    phoneSends(u"s-1"_s, Op::save, {{u"checkout"_s, offered.id}, {u"path"_s, u"a.txt"_s}, {u"text"_s, text}, {u"expected"_s, u""_s}}, true);
    const QJsonArray refused = awaitReply(u"s-1"_s);
    EXPECT_TRUE(refused.first()[u"sealed"_s].toBool());
    EXPECT_EQ(QJsonDocument::fromJson(phoneOpens(u"s-1"_s).toUtf8()).object().value(u"error"_s).toString(),
              RequestDispatcher::notServed());
}
