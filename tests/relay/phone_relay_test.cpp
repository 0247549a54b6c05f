// The relay host on the account channel: it runs only while the setting is
// on and the account signed in, refuses every hostile request the way the
// link says without opening what it must not, and logs op and reason alone.

#include "failing_kdf.h"
#include "failing_random.h"
#include "refusal_texts.h"
#include "relay_channel_fixture.h"

#include "relay/request_dispatcher.h"
#include "support/log_lines.h"

#include <QJsonDocument>
#include <QSemaphore>
#include <QThread>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

const QString sealedHint = u"Your computer refused that. Update Tavrin on this device to see why."_s;

class PhoneRelayHost : public RelayOverTheChannel {
protected:
    void SetUp() override
    {
        RelayOverTheChannel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startRelay({}, {offered});
        devices->setDevices({phone.record()});
        key = phone.sealKeyWith(agreement);
    }

    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

    // The record a sealed reply carries, opened as the phone opens it.
    QJsonValue openedReply(const QString& id)
    {
        const auto record = openPayload(decoded(awaitReply(id)), key, requestLimit);
        EXPECT_TRUE(record) << record.error().message().toStdString();
        return record.value_or(QJsonValue());
    }

    const Checkout offered{.id = u"/home/ann/app"_s, .name = u"app"_s, .place = u"~/app"_s, .isMain = true};
    RelayTestDevice phone;
    QByteArray key;
};

} // namespace

TEST_F(PhoneRelayHost, AnswersAnAllowedDeviceSealedUnderItsRequestsOp)
{
    const struct {
        Op op;
        QJsonObject record;
        QJsonValue reply;
    } cases[] = {
        {Op::checkouts, {}, QJsonArray{encodeRecord(offered)}},
    };
    for (const auto& [op, record, reply] : cases) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Message request = phone.request(op, record, now(), key, id);
        send(request);
        const Message parts = decoded(awaitReply(id));
        ASSERT_FALSE(parts.isEmpty()) << enumName(op).toStdString();
        EXPECT_EQ(parts.front().op, op);
        EXPECT_EQ(parts.front().to, phone.id);
        EXPECT_EQ(parts.front().from, relayComputerID);
        EXPECT_FALSE(parts.front().error);
        EXPECT_EQ(openedReply(id), reply) << enumName(op).toStdString();
    }
}

TEST_F(PhoneRelayHost, RefusesHostileRequestsCleanlyAndLogsNoSecrets)
{
    LogLines log;
    RelayTestDevice stranger;
    const QByteArray wrongKey(32, '\x5a');
    // A request over 64 MiB once inflated, signed and sealed as the phone would.
    const QJsonObject bomb{{u"checkout"_s, offered.id}, {u"pad"_s, QString(65 * 1024 * 1024, u'a')}};
    struct Case {
        const char* name;
        std::function<Message(const QString& id)> request;
        // The text the phone reads: inside the seal when `sealed`, else in
        // `error`; any text when empty.
        QString reason;
        bool sealed = false;
        bool unpaired = false;
    };
    const Case cases[] = {
        {"unsigned", [&](const QString& id) {
             Message parts = phone.request(Op::checkouts, {}, now(), key, id);
             parts.front().sig.reset();
             return parts;
         }, notAllowedText, false, true},
        {"signed but not sealed", [&](const QString& id) { return phone.request(Op::checkouts, {}, now(), std::nullopt, id); },
         notAllowedText, false, true},
        {"signed by another key", [&](const QString& id) {
             RelayTestDevice forger = stranger;
             forger.id = phone.id;
             return forger.request(Op::checkouts, {}, now(), key, id);
         }, notAllowedText, false, true},
        {"from a device never allowed", [&](const QString& id) {
             return stranger.request(Op::checkouts, {}, now(), stranger.sealKeyWith(agreement), id);
         }, notAllowedText, false, true},
        {"altered after signing", [&](const QString& id) {
             Message parts = phone.request(Op::checkouts, {}, now(), key, id);
             parts.front().op = Op::sessions;
             return parts;
         }, notAllowedText, false, true},
        {"parts that disagree on their count", [&](const QString& id) {
             // Joined as they come, the text is not the one signed.
             Message parts = phone.request(Op::checkouts, {}, now(), key, id);
             Envelope second = parts.front();
             parts.front().parts = 3;
             second.part = 1;
             second.parts = 2;
             return Message{parts.front(), second};
         }, notAllowedText, false, true},
        {"sealed under another key", [&](const QString& id) { return phone.request(Op::checkouts, {}, now(), wrongKey, id); },
         unopenedText, false, true},
        {"an offer to pair that does not read", [&](const QString& id) { return phone.request(Op::pair, {}, now(), std::nullopt, id); },
         {}, false, false},
        {"six minutes old", [&](const QString& id) { return phone.request(Op::checkouts, {}, now() - 360'000, key, id); },
         u"This device's clock and the computer's are more than five minutes apart."_s, true},
        {"record missing a field", [&](const QString& id) { return phone.request(Op::read, {{u"checkout"_s, offered.id}}, now(), key, id); },
         {}, true},
        {"checkout not offered", [&](const QString& id) { return phone.request(Op::previews, {{u"checkout"_s, offered.id + u'/'}}, now(), key, id); },
         RequestDispatcher::notOffered(), true},
        {"inflates past the limit", [&](const QString& id) { return phone.request(Op::previews, bomb, now(), key, id); },
         LinkError(LinkError::Kind::tooLarge).message(), true},
        {"not served here", [&](const QString& id) { return phone.request(Op::previews, {{u"checkout"_s, offered.id}}, now(), key, id); },
         RequestDispatcher::notServed(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        send(c.request(id));
        const Message reply = decoded(awaitReply(id));
        ASSERT_FALSE(reply.isEmpty());
        const Envelope& first = reply.front();
        EXPECT_EQ(first.unpaired, c.unpaired ? std::optional(true) : std::nullopt);
        EXPECT_EQ(first.sealed, c.sealed ? std::optional(true) : std::nullopt);
        const auto refusal = decodeRecord<Refusal>(*openPayload(reply, key, requestLimit));
        ASSERT_TRUE(refusal);
        if (c.sealed) {
            EXPECT_EQ(first.error, sealedHint);
            if (!c.reason.isEmpty())
                EXPECT_EQ(refusal->error, c.reason);
            else
                EXPECT_FALSE(refusal->error.isEmpty());
        } else {
            if (!c.reason.isEmpty())
                EXPECT_EQ(first.error, c.reason);
            else
                EXPECT_FALSE(first.error.value_or(QString()).isEmpty());
            EXPECT_EQ(refusal->error, QString());
        }
    }
    for (const QString& line : LogLines::lines()) {
        EXPECT_FALSE(line.contains(phone.key()) || line.contains(phone.agreementKey()) ||
                     line.contains(QString::fromLatin1(key.toBase64())))
            << line.toStdString();
    }
}

TEST_F(PhoneRelayHost, RefusesARepeatedRequestAsAlreadyAnswered)
{
    const Message request = phone.request(Op::checkouts, {}, now(), key, u"once"_s);
    send(request);
    ASSERT_TRUE(waitUntil([&] { return !repliesTo(u"once"_s).isEmpty(); }));
    send(request);
    ASSERT_TRUE(waitUntil([&] { return repliesTo(u"once"_s).size() == 2; }));
    const auto second = decodeRecord<Envelope>(repliesTo(u"once"_s).at(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(decodeRecord<Refusal>(*openPayload({*second}, key, requestLimit))->error,
              u"That request was already answered."_s);
}

TEST_F(PhoneRelayHost, SendsNothingItCannotSealNeitherTheAnswerNorItsRefusal)
{
    LogLines log;
    const Message starved = phone.request(Op::checkouts, {}, now(), key, u"starved"_s);
    {
        const FailingRandom failing;
        send(starved);
        ASSERT_TRUE(waitUntil([&] { return LogLines::lines().contains(u"Relay sent no refusal of checkouts: This computer couldn't seal its answer."_s); }))
            << LogLines::lines().join(u'\n').toStdString();
    }
    send(phone.request(Op::checkouts, {}, now(), key, u"after"_s));
    EXPECT_EQ(openedReply(u"after"_s), QJsonArray{encodeRecord(offered)});
    EXPECT_TRUE(repliesTo(u"starved"_s).isEmpty());
}

// A seal key that could not be derived is not kept: nothing is sealed under
// it, and the next request derives it afresh.
TEST_F(PhoneRelayHost, AKeyThatCouldNotBeDerivedIsNeitherKeptNorSealedUnder)
{
    {
        const FailingKdf failing;
        ASSERT_TRUE(failing.loaded());
        send(phone.request(Op::checkouts, {}, now(), key, u"underived"_s));
        const Message parts = decoded(awaitReply(u"underived"_s));
        ASSERT_FALSE(parts.isEmpty());
        // Refused in the clear and told to pair again: nothing is sealed
        // under a key that is not there.
        EXPECT_TRUE(parts.front().error);
        EXPECT_EQ(parts.front().unpaired, true);
    }
    send(phone.request(Op::checkouts, {}, now(), key, u"after"_s));
    EXPECT_EQ(openedReply(u"after"_s), QJsonArray{encodeRecord(offered)});
}

TEST_F(PhoneRelayHost, DropsWhatItCannotAnswerWithoutAWord)
{
    // Each is followed by a good request; the channel keeps their order, so
    // once that one is answered the dropped ones would have been too.
    const auto elsewhere = [&] {
        Message parts = phone.request(Op::checkouts, {}, now(), key, u"elsewhere"_s);
        parts.front().to = u"another-computer"_s;
        return parts;
    };
    const auto tooManyParts = [&] {
        Message parts = phone.request(Op::checkouts, {}, now(), key, u"too-many"_s);
        parts.front().parts = 2001;
        return parts;
    };
    send(elsewhere());
    send(tooManyParts());
    ASSERT_TRUE(phoneEnd->broadcast(u"request"_s, {{u"id"_s, u"unknown-op"_s}, {u"to"_s, relayComputerID},
                                                   {u"from"_s, phone.id}, {u"op"_s, u"format"_s}, {u"part"_s, 0},
                                                   {u"parts"_s, 1}, {u"data"_s, u""_s}}));
    ASSERT_TRUE(phoneEnd->broadcast(u"reply"_s, encodeRecord(phone.request(Op::checkouts, {}, now(), key, u"a-reply"_s).front())));
    send(phone.request(Op::checkouts, {}, now(), key, u"good"_s));
    awaitReply(u"good"_s);
    for (const QString& id : {u"elsewhere"_s, u"too-many"_s, u"unknown-op"_s, u"a-reply"_s})
        EXPECT_TRUE(repliesTo(id).isEmpty()) << id.toStdString();
}

TEST_F(PhoneRelayHost, RunsOnlyWhileTheSettingIsOnAndTheAccountSignedIn)
{
    const RelaySocket* running = relay->socket();
    relay->setRelay();
    EXPECT_EQ(relay->socket(), running);

    defaults.setBool(DefaultsKeys::relayEnabled, false);
    EXPECT_FALSE(relay->socket());
    defaults.setBool(DefaultsKeys::relayEnabled, true);
    ASSERT_TRUE(relay->socket());

    auth->setPhase({.kind = SupabaseAuth::Phase::Kind::signedOut});
    EXPECT_FALSE(relay->socket());
    // Nothing answers now.
    send(phone.request(Op::checkouts, {}, now(), key, u"while-off"_s));
    auth->setPhase({.kind = SupabaseAuth::Phase::Kind::signedIn, .email = u"ann@example.com"_s});
    ASSERT_TRUE(waitUntil([&] { return relay->socket() && relay->socket()->isConnected(); }));
    send(phone.request(Op::checkouts, {}, now(), key, u"back-on"_s));
    awaitReply(u"back-on"_s);
    EXPECT_TRUE(repliesTo(u"while-off"_s).isEmpty());
}

// After a sleep the channel from before is most likely dead though nothing
// said so: waking opens a new one at once and the phone is answered on it.
// A relay that is off stays off.
TEST_F(PhoneRelayHost, WakingOpensItsChannelAfresh)
{
    const int opened = standIn->realtime().connectionsOpened();
    relay->wake();
    ASSERT_TRUE(waitUntil([&] {
        return standIn->realtime().connectionsOpened() == opened + 1 && relay->socket()->isConnected();
    }));
    send(phone.request(Op::checkouts, {}, now(), key, u"after-waking"_s));
    EXPECT_EQ(openedReply(u"after-waking"_s), QJsonValue(QJsonArray{encodeRecord(offered)}));

    defaults.setBool(DefaultsKeys::relayEnabled, false);
    relay->wake();
    EXPECT_FALSE(relay->socket());
}

TEST_F(PhoneRelayHost, AnnouncesItselfWithTheCheckoutsItOffers)
{
    const QJsonObject hello = relay->hello();
    EXPECT_EQ(hello.value(u"device"_s).toString(), relayComputerID);
    EXPECT_EQ(hello.value(u"checkouts"_s).toInt(), 1);
    checkouts.append(Checkout{.id = u"/home/ann/lib"_s, .name = u"lib"_s, .place = u"~/lib"_s});
    EXPECT_EQ(relay->hello().value(u"checkouts"_s).toInt(), 2);
}

class PhoneRelayKeychain : public RelayOverTheChannel {
protected:
    // The registry and the host as the app makes them, watching the account
    // with the relay setting off.
    void SetUp() override
    {
        RelayOverTheChannel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        devices = std::make_unique<RelayDevices>(defaults, memory.vault(), RelayDevices::Confirm(), relayComputerID);
        relay = std::make_unique<PhoneRelay>(
            PhoneRelay::Setup{.defaults = defaults, .devices = *devices, .checkouts = [] { return QList<Checkout>(); }, .timing = quick});
        relay->watch(*auth);
    }
};

TEST_F(PhoneRelayKeychain, TheKeychainIsAskedOnlyOnceTheRelayIsOnAndNeverOnTheInterfaceThread)
{
    EXPECT_EQ(devices->vault(), RelayDevices::Vault::closed);
    QSemaphore answer;
    QThread* interfaceThread = QThread::currentThread();
    std::atomic<QThread*> askedOn = nullptr;
    memory.beforeAnswer = [&] {
        askedOn = QThread::currentThread();
        answer.acquire();
    };
    memory.kept = QJsonDocument(QJsonArray{encodeRecord(RelayTestDevice().record())}).toJson();
    defaults.setBool(DefaultsKeys::relayEnabled, true);
    EXPECT_EQ(devices->vault(), RelayDevices::Vault::opening);
    // The keychain takes its time; the interface thread goes on meanwhile.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(waitUntil([&] { return ticked && askedOn.load(); }));
    EXPECT_NE(askedOn.load(), interfaceThread);
    EXPECT_FALSE(relay->socket());
    answer.release();
    ASSERT_TRUE(waitUntil([&] { return relay->socket() && relay->socket()->isConnected(); }));
    EXPECT_EQ(devices->devices().size(), 1);
    EXPECT_EQ(memory.opens, 1);
    EXPECT_EQ(memory.saves, 0);
}

TEST_F(PhoneRelayKeychain, AKeychainErrorLeavesTheRelayOffWithItsReasonAndWritesNothing)
{
    const QByteArray kept = QJsonDocument(QJsonArray{encodeRecord(RelayTestDevice().record())}).toJson();
    memory.kept = kept;
    const KeychainError::Kind failures[] = {KeychainError::Kind::denied, KeychainError::Kind::unreachable,
                                            KeychainError::Kind::failed};
    for (const KeychainError::Kind kind : failures) {
        memory.failure = KeychainError(kind, u"It did not answer in time."_s);
        defaults.setBool(DefaultsKeys::relayEnabled, false);
        defaults.setBool(DefaultsKeys::relayEnabled, true);
        ASSERT_TRUE(waitUntil([&] { return devices->vault() == RelayDevices::Vault::failed; }));
        EXPECT_EQ(devices->vaultProblem(), memory.failure->message());
        EXPECT_FALSE(relay->socket());
        EXPECT_TRUE(devices->devices().isEmpty());
        // Forgetting a device before the list is read cannot write over it.
        devices->forget(u"any"_s);
    }
    EXPECT_EQ(memory.kept, kept);
    EXPECT_EQ(memory.saves, 0);
    EXPECT_FALSE(defaults.contains(DefaultsKeys::relayAnswered));

    // Once the keychain answers, the next change of the setting reads it.
    memory.failure.reset();
    defaults.setBool(DefaultsKeys::relayEnabled, false);
    defaults.setBool(DefaultsKeys::relayEnabled, true);
    ASSERT_TRUE(waitUntil([&] { return relay->socket() && relay->socket()->isConnected(); }));
    EXPECT_EQ(devices->devices().size(), 1);
    EXPECT_EQ(memory.kept, kept);
}
