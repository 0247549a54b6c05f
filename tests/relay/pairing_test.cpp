// Pairing a device: the offer with its commitment, the computer's nonce, the
// reveal and the user's approval, against devices made here and against the
// phone written with WebCrypto.

#include "failing_random.h"
#include "phone_peer.h"
#include "random_bytes.h"
#include "relay_fixture.h"

#include "support/case_name.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace MacLink;

namespace {

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// A device that pairs: its nonce and the offer that commits to it.
struct PairingDevice : RelayTestDevice {
    QByteArray nonce = randomBytes(32);

    QJsonObject offer(const PrivateKey& computer, const QString& name = QStringLiteral("Pocket")) const
    {
        const QByteArray macKey = computer.publicKey().x963();
        return {
            {QStringLiteral("key"), key()},
            {QStringLiteral("name"), name},
            {QStringLiteral("kind"), QStringLiteral("phone")},
            {QStringLiteral("agreementKey"), agreementKey()},
            {QStringLiteral("macKey"), base64(macKey)},
            {QStringLiteral("commitment"),
             base64(commitment(signing.publicKey().x963(), agreement.publicKey().x963(), macKey, nonce))},
        };
    }

    Message reveal(qint64 ts, const QByteArray& revealed) const
    {
        return request(Op::pairReveal, {{QStringLiteral("nonce"), base64(revealed)}}, ts, std::nullopt);
    }
    Message reveal(qint64 ts) const { return reveal(ts, nonce); }
};

class Pairing : public RelayRegistryTest {
protected:
    void SetUp() override { registry = makeRegistry(); }

    // Offers to pair at `at`, which must be answered with a nonce.
    void offered(const PairingDevice& device, const QDateTime& at, const QString& name = QStringLiteral("Pocket"))
    {
        const auto nonce = registry->handlePair(device.request(Op::pair, device.offer(agreement, name), nowMs(at), std::nullopt), at);
        ASSERT_TRUE(nonce) << nonce.error().message().toStdString();
        macNonce = QByteArray::fromBase64(nonce->toLatin1());
    }

    // What the reveal ends in; none while the user is being asked.
    std::optional<RelayDevices::SealKeyResult> revealed(const Message& parts, const QDateTime& at)
    {
        std::optional<RelayDevices::SealKeyResult> result;
        registry->handlePairReveal(parts, at, [&](RelayDevices::SealKeyResult done) { result = std::move(done); });
        return result;
    }

    static QString refusalOf(const std::optional<RelayDevices::SealKeyResult>& result)
    {
        return result && !*result ? result->error().message() : QStringLiteral("(not refused)");
    }

    std::unique_ptr<RelayDevices> registry;
    QByteArray macNonce;
    const QDateTime start = QDateTime::currentDateTimeUtc();
};

struct OfferCase {
    std::string name;
    std::function<Message(const PairingDevice& device, QJsonObject offer, qint64 now)> make;
    QString refusal;

    friend void PrintTo(const OfferCase& offer, std::ostream* out) { *out << offer.name; }
};

Message sent(const PairingDevice& device, const QJsonObject& offer, qint64 now)
{
    return device.request(Op::pair, offer, now, std::nullopt);
}

QJsonObject with(QJsonObject offer, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        offer.remove(key);
    else
        offer.insert(key, value);
    return offer;
}

class OfferRefusals : public Pairing, public testing::WithParamInterface<OfferCase> {};

} // namespace

TEST_P(OfferRefusals, EndThePairingWithTheFirstFaultsText)
{
    const PairingDevice device;
    const auto answer = registry->handlePair(GetParam().make(device, device.offer(agreement), nowMs(start)), start);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), GetParam().refusal);
    // No challenge is left behind.
    EXPECT_EQ(refusalOf(revealed(device.reveal(nowMs(start)), start)), QStringLiteral("That pairing took too long. Try again."));
}

INSTANTIATE_TEST_SUITE_P(
    Offers, OfferRefusals,
    testing::Values(
        OfferCase{"twoParts",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      Message parts = sent(device, offer, now);
                      parts.append(parts.front());
                      parts[0].parts = parts[1].parts = 2;
                      parts[1].part = 1;
                      return parts;
                  },
                  QStringLiteral("That request to pair is too large.")},
        OfferCase{"dataPastTheLimit",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      Message parts = sent(device, offer, now);
                      parts.front().data = QString(16'385, u'A');
                      return parts;
                  },
                  QStringLiteral("That request to pair is too large.")},
        OfferCase{"signedByAnotherKey",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      PairingDevice other;
                      other.id = device.id;
                      return sent(other, offer, now);
                  },
                  QStringLiteral("That request to pair wasn't signed by the key it offered.")},
        OfferCase{"notSigned",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      Message parts = sent(device, offer, now);
                      parts.front().sig.reset();
                      return parts;
                  },
                  QStringLiteral("That request to pair wasn't signed by the key it offered.")},
        OfferCase{"noAgreementKey",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      return sent(device, with(offer, QStringLiteral("agreementKey"), QJsonValue::Undefined), now);
                  },
                  QStringLiteral(
                      "Update Tavrin on this device: this computer now seals everything it sends, and the device can't yet.")},
        OfferCase{"agreementKeyOffTheCurve",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      return sent(device, with(offer, QStringLiteral("agreementKey"), base64(QByteArray(1, '\x04') + QByteArray(64, '\x01'))),
                                  now);
                  },
                  QStringLiteral(
                      "Update Tavrin on this device: this computer now seals everything it sends, and the device can't yet.")},
        OfferCase{"noComputerKey",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      return sent(device, with(offer, QStringLiteral("macKey"), QJsonValue::Undefined), now);
                  },
                  QStringLiteral("This device was given a key that isn't this computer's. Don't pair it on this network or "
                                 "account until you know why.")},
        OfferCase{"anotherComputersKey",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      return sent(device, with(offer, QStringLiteral("macKey"), device.agreementKey()), now);
                  },
                  QStringLiteral("This device was given a key that isn't this computer's. Don't pair it on this network or "
                                 "account until you know why.")},
        OfferCase{"noCommitment",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      return sent(device, with(offer, QStringLiteral("commitment"), QJsonValue::Undefined), now);
                  },
                  QStringLiteral("Update Tavrin on this device to pair it with this computer.")},
        OfferCase{"shortCommitment",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      return sent(device, with(offer, QStringLiteral("commitment"), base64(QByteArray(31, 'c'))), now);
                  },
                  QStringLiteral("Update Tavrin on this device to pair it with this computer.")},
        OfferCase{"sixMinutesOld",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) { return sent(device, offer, now - 360'000); },
                  QStringLiteral("This device's clock and the computer's are more than five minutes apart.")},
        OfferCase{"sealed",
                  [](const PairingDevice& device, QJsonObject offer, qint64 now) {
                      return device.request(Op::pair, offer, now, QByteArray(32, 'k'));
                  },
                  QStringLiteral("This message is sealed for another device.")}),
    CaseName());

TEST_F(Pairing, AnOfferIsAnsweredOnceAndTheComputerTakesTenOffersInTenMinutes)
{
    const PairingDevice first;
    const Message offer = first.request(Op::pair, first.offer(agreement), nowMs(start), std::nullopt);
    ASSERT_TRUE(registry->handlePair(offer, start));
    const auto replayed = registry->handlePair(offer, start.addSecs(1));
    ASSERT_FALSE(replayed);
    EXPECT_EQ(replayed.error().message(), QStringLiteral("That request was already answered."));

    for (int i = 1; i < 10; ++i)
        offered(PairingDevice(), start.addSecs(i));
    const auto eleventh = registry->handlePair(sent(first, first.offer(agreement), nowMs(start) + 20'000), start.addSecs(20));
    ASSERT_FALSE(eleventh);
    EXPECT_EQ(eleventh.error().message(),
              QStringLiteral("This computer has been asked to pair too often. Try again in a few minutes."));
    // Ten minutes after the first, one place is free again.
    const QDateTime later = start.addSecs(600);
    EXPECT_TRUE(registry->handlePair(sent(first, first.offer(agreement), nowMs(later)), later));
}

TEST_F(Pairing, AnOfferIsRefusedWhenNoNonceCanBeDrawnAndTheNextOneIsAnswered)
{
    const PairingDevice device;
    const Message offer = device.request(Op::pair, device.offer(agreement), nowMs(start), std::nullopt);
    {
        const FailingRandom starved;
        const auto answered = registry->handlePair(offer, start);
        ASSERT_FALSE(answered);
        EXPECT_EQ(answered.error().message(), QStringLiteral("This computer couldn't make a pairing code. Try again."));
    }
    // No challenge was kept to reveal against.
    EXPECT_EQ(refusalOf(revealed(device.reveal(nowMs(start) + 1), start)),
              QStringLiteral("That pairing took too long. Try again."));
    offered(device, start.addSecs(1));
    EXPECT_EQ(macNonce.size(), 32);
}

TEST_F(Pairing, AChallengeLivesLessThanTwoMinutesAndIsSpentByItsFirstReveal)
{
    const PairingDevice device;
    offered(device, start);
    const QDateTime almost = start.addMSecs(119'900);
    EXPECT_FALSE(revealed(device.reveal(nowMs(almost)), almost));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(refusalOf(revealed(device.reveal(nowMs(almost) + 1), almost)),
              QStringLiteral("That pairing took too long. Try again."));

    const PairingDevice late;
    offered(late, start);
    const QDateTime twoMinutes = start.addSecs(120);
    EXPECT_EQ(refusalOf(revealed(late.reveal(nowMs(twoMinutes)), twoMinutes)),
              QStringLiteral("That pairing took too long. Try again."));
}

TEST_F(Pairing, ARevealThatDoesNotMatchItsOfferIsRefusedAndSpendsTheChallenge)
{
    const PairingDevice device;
    offered(device, start);
    PairingDevice impostor;
    impostor.id = device.id;
    EXPECT_EQ(refusalOf(revealed(impostor.reveal(nowMs(start)), start)),
              QStringLiteral("That request to pair wasn't signed by the key that began it."));
    EXPECT_EQ(refusalOf(revealed(device.reveal(nowMs(start), device.nonce.left(31)), start)),
              QStringLiteral("That device's pairing didn't add up. Try again."));
    EXPECT_EQ(refusalOf(revealed(device.reveal(nowMs(start) + 1), start)),
              QStringLiteral("That pairing took too long. Try again."));

    const PairingDevice other;
    offered(other, start);
    EXPECT_EQ(refusalOf(revealed(other.reveal(nowMs(start), randomBytes(32)), start)),
              QStringLiteral("That device's pairing didn't add up. Try again."));
    EXPECT_TRUE(asked.empty());
}

TEST_F(Pairing, OneDeviceIsAskedAboutAtATimeAndADeclineHoldsTenMinutes)
{
    const PairingDevice first;
    const PairingDevice second;
    offered(first, start);
    offered(second, start);
    EXPECT_FALSE(revealed(first.reveal(nowMs(start)), start));
    EXPECT_EQ(refusalOf(revealed(second.reveal(nowMs(start)), start)),
              QStringLiteral("This computer is already asking about another device."));

    pendingAnswer(false);
    EXPECT_TRUE(registry->devices().isEmpty());
    EXPECT_EQ(registry->approvalNote(first.id, QStringLiteral("Pocket")), std::nullopt);
    const QDateTime soon = start.addSecs(599);
    const auto again = registry->handlePair(sent(first, first.offer(agreement), nowMs(soon)), soon);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), QStringLiteral("This computer turned that device down. Try again in a few minutes."));
    const QDateTime later = start.addSecs(600);
    EXPECT_TRUE(registry->handlePair(sent(first, first.offer(agreement), nowMs(later)), later));
}

TEST_F(Pairing, TheUsersAnswerEndsTheRevealItAsked)
{
    const PairingDevice device;
    offered(device, start);
    std::optional<RelayDevices::SealKeyResult> result;
    registry->handlePairReveal(device.reveal(nowMs(start)), start, [&](RelayDevices::SealKeyResult done) { result = done; });
    ASSERT_FALSE(result);
    pendingAnswer(false);
    EXPECT_EQ(refusalOf(result), QStringLiteral("Not allowed on this computer."));
}

TEST_F(Pairing, PairingAgainWithTheSameKeysAsksNothingAndNewKeysReplaceTheOldWithAWarning)
{
    PairingDevice device;
    offered(device, start, QStringLiteral("Pocket"));
    ASSERT_FALSE(revealed(device.reveal(nowMs(start)), start));
    pendingAnswer(true);
    ASSERT_EQ(registry->devices().size(), 1);

    const QDateTime later = start.addSecs(30);
    device.nonce = randomBytes(32);
    offered(device, later);
    const auto same = revealed(device.reveal(nowMs(later)), later);
    ASSERT_TRUE(same && *same);
    EXPECT_EQ(**same, device.sealKeyWith(agreement));
    EXPECT_EQ(asked.size(), 1u);

    const PairingDevice other;
    offered(other, later, QStringLiteral("Pocket"));
    ASSERT_FALSE(revealed(other.reveal(nowMs(later)), later));
    EXPECT_EQ(asked.back().note, QStringLiteral("A device called “Pocket” is already allowed here. If you aren't adding "
                                                "a second one, don't allow this."));
    pendingAnswer(true);

    PairingDevice renewed;
    renewed.id = device.id;
    const QDateTime latest = start.addSecs(60);
    offered(renewed, latest, QStringLiteral("Pocket 2"));
    ASSERT_FALSE(revealed(renewed.reveal(nowMs(latest)), latest));
    EXPECT_EQ(asked.back().note, QStringLiteral("Allowing it replaces the keys of “Pocket”, allowed here before. If that "
                                                "device didn't just ask again, don't allow this."));
    pendingAnswer(true);
    ASSERT_EQ(registry->devices().size(), 2);
    EXPECT_EQ(registry->devices().back().id, device.id);
    EXPECT_EQ(registry->devices().back().key, renewed.key());
    EXPECT_EQ(registry->devices().back().added, latest);
    EXPECT_EQ(registry->sealKey(device.id), renewed.sealKeyWith(agreement));
    EXPECT_EQ(makeRegistry()->devices(), registry->devices());
}

TEST(PairingNames, AreCleanedAndCut)
{
    const QString hundred = QString(100, u'x');
    const std::vector<std::pair<QString, QString>> names{
        {QStringLiteral(" \t\u0007\n "), QStringLiteral("A device")},
        {hundred, hundred.left(60)},
        {QStringLiteral("  Ann\u0000\u001b's phone \n"), QStringLiteral("Ann's phone")},
        {QStringLiteral("📱 Pocket"), QStringLiteral("📱 Pocket")},
    };
    for (const auto& [offered, shown] : names)
        EXPECT_EQ(RelayDevices::displayName(offered), shown) << offered.toStdString();
}

TEST_F(Pairing, AKindOtherThanBrowserIsAPhone)
{
    for (const QString& kind : {QStringLiteral("Browser"), QStringLiteral("browser")}) {
        const PairingDevice device;
        const auto nonce = registry->handlePair(
            sent(device, with(device.offer(agreement), QStringLiteral("kind"), kind), nowMs(start)), start);
        ASSERT_TRUE(nonce);
        ASSERT_FALSE(revealed(device.reveal(nowMs(start)), start));
        EXPECT_EQ(asked.back().kind, kind == QLatin1String("browser") ? QStringLiteral("browser") : QStringLiteral("phone"));
        pendingAnswer(true);
        EXPECT_EQ(registry->devices().back().kind, asked.back().kind);
    }
}

TEST_F(Pairing, ThePhoneOfWebCryptoPairsShowsTheSameCodeAndIsAdmittedAfterwards)
{
    PhonePeer phone;
    if (!phone.start())
        GTEST_SKIP() << "node is not on PATH";
    const QString macKey = base64(agreement.publicKey().x963());
    const QJsonObject device = phone.ask({{QStringLiteral("cmd"), QStringLiteral("init")},
                                          {QStringLiteral("macKey"), macKey},
                                          {QStringLiteral("macId"), relayComputerID}});
    const QJsonObject committed = phone.ask({{QStringLiteral("cmd"), QStringLiteral("commit")}});
    const QJsonObject offer{
        {QStringLiteral("key"), device.value(QStringLiteral("key"))},
        {QStringLiteral("name"), QStringLiteral("Ann's phone")},
        {QStringLiteral("kind"), QStringLiteral("phone")},
        {QStringLiteral("agreementKey"), device.value(QStringLiteral("agreementKey"))},
        {QStringLiteral("macKey"), macKey},
        {QStringLiteral("commitment"), committed.value(QStringLiteral("commitment"))},
    };
    const auto phoneSends = [&](Op op, const QJsonObject& record, bool seal) {
        return phone.sends({{QStringLiteral("cmd"), QStringLiteral("send")},
                            {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                            {QStringLiteral("op"), enumName(op)},
                            {QStringLiteral("payload"), QString::fromUtf8(QJsonDocument(record).toJson())},
                            {QStringLiteral("seal"), seal},
                            {QStringLiteral("sign"), true},
                            {QStringLiteral("ts"), nowMs(start)}});
    };
    const auto nonce = registry->handlePair(phoneSends(Op::pair, offer, false), start);
    ASSERT_TRUE(nonce) << nonce.error().message().toStdString();
    const QJsonObject code = phone.ask({{QStringLiteral("cmd"), QStringLiteral("code")}, {QStringLiteral("macNonce"), *nonce}});

    std::optional<RelayDevices::SealKeyResult> result;
    registry->handlePairReveal(phoneSends(Op::pairReveal, {{QStringLiteral("nonce"), committed.value(QStringLiteral("nonce"))}}, false),
                               start, [&](RelayDevices::SealKeyResult done) { result = done; });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().code, code.value(QStringLiteral("code")).toString());
    EXPECT_EQ(asked.front().name, QStringLiteral("Ann's phone"));
    EXPECT_EQ(asked.front().note, std::nullopt);
    pendingAnswer(true);
    ASSERT_TRUE(result && *result);

    // The reveal's answer and later replies are sealed under the key both sides derived.
    const Message done = writeMessage(encodeRecord(Done()),
                                      {.id = QStringLiteral("r"), .to = device.value(QStringLiteral("deviceId")).toString(),
                                       .from = relayComputerID, .op = Op::pairReveal},
                                      {.sealKey = **result}).value();
    QJsonArray envelopes;
    for (const Envelope& part : done)
        envelopes.append(encodeRecord(part));
    EXPECT_EQ(phone.ask({{QStringLiteral("cmd"), QStringLiteral("open")}, {QStringLiteral("envelopes"), envelopes}})
                  .value(QStringLiteral("payload")),
              QStringLiteral("{}"));
    const QJsonObject read{{QStringLiteral("checkout"), QStringLiteral("/home/ann/src/app")}, {QStringLiteral("path"), QStringLiteral("a.txt")}};
    const auto opened = registry->openRequest(phoneSends(Op::read, read, true), start);
    ASSERT_TRUE(opened) << opened.error().message.toStdString();
    EXPECT_EQ(openPayload(opened->message, std::nullopt, requestLimit), read);
}
