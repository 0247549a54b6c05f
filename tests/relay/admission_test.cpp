// Hostile requests against the registry's admission: each is refused the
// way the link says, before anything in it is opened, and the log names
// only the op and the reason.

#include "refusal_texts.h"
#include "relay_fixture.h"

#include "relay/link_context.h"

#include "platform/defaults_keys.h"
#include "platform/log_ring.h"

#include "support/case_name.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace MacLink;

namespace {

const QJsonObject readRecord{{QStringLiteral("checkout"), QStringLiteral("/home/me/src/app")},
                             {QStringLiteral("path"), QStringLiteral("secret-plan.txt")}};

struct HostileCase {
    std::string name;
    // Makes the request from the allowed device `phone` (or another) at `now`.
    std::function<Message(const RelayTestDevice& phone, const QByteArray& sealKey, qint64 now)> make;
    Admission::Verdict verdict;
    QString message;
    bool opens;

    friend void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }
};

const QString clockText = QStringLiteral("This device's clock and the computer's are more than five minutes apart.");

Message resigned(Message parts, const RelayTestDevice& phone, qint64 ts)
{
    const Envelope& first = parts.front();
    parts.front().ts = ts;
    parts.front().sig = QString::fromLatin1(
        phone.signing.sign(signatureBase(first.id, first.op, first.from, first.to, ts, joinedData(parts))).toBase64());
    return parts;
}

class HostileRequests : public RelayRegistryTest, public testing::WithParamInterface<HostileCase> {};

} // namespace

TEST_P(HostileRequests, AreRefusedBeforeAnythingIsOpenedAndLoggedWithoutSecrets)
{
    LogRing::install();
    const RelayTestDevice phone;
    memory.kept = QJsonDocument(QJsonArray{encodeRecord(phone.record())}).toJson();
    const auto registry = makeRegistry();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray sealKey = phone.sealKeyWith(agreement);
    const Message parts = GetParam().make(phone, sealKey, nowMs(now));
    const qsizetype logged = LogRing::lines().size();

    EXPECT_EQ(registry->verifyRequest(parts, now).verdict, GetParam().verdict);
    // A registry that has not seen the request yet.
    defaults.remove(DefaultsKeys::relayAnswered);
    const auto opened = makeRegistry()->openRequest(parts, now);
    if (GetParam().opens) {
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        EXPECT_EQ(openPayload(opened->message, std::nullopt, requestLimit), readRecord);
        return;
    }
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message, GetParam().message);
    // What does not open is refused in the clear and asks for pairing again.
    const bool unopened = GetParam().message == unopenedText;
    EXPECT_EQ(opened.error().unpaired, GetParam().verdict == Admission::Verdict::notAllowed || unopened);
    if (unopened) {
        EXPECT_FALSE(opened.error().sealKey);
    }
    const QList<LogRing::Line> lines = LogRing::lines().mid(logged);
    ASSERT_FALSE(lines.isEmpty());
    for (const LogRing::Line& line : lines) {
        EXPECT_TRUE(line.message.startsWith(QStringLiteral("Relay refused "))) << line.message.toStdString();
        for (const QString& secret : {parts.front().data.left(24), parts.front().sig.value_or(QStringLiteral("-")).left(24),
                                      QString::fromLatin1(sealKey.toBase64()), phone.key(), phone.id,
                                      QStringLiteral("secret-plan")})
            EXPECT_FALSE(line.message.contains(secret)) << line.message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HostileRequests,
    testing::Values(
        HostileCase{"signedAndSealed",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        return phone.request(Op::read, readRecord, now, key);
                    },
                    Admission::Verdict::admitted, {}, true},
        HostileCase{"fiveMinutesAhead",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        return phone.request(Op::read, readRecord, now + 300'000, key);
                    },
                    Admission::Verdict::admitted, {}, true},
        HostileCase{"notSigned",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        Message parts = phone.request(Op::read, readRecord, now, key);
                        parts.front().sig.reset();
                        return parts;
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"notSealed",
                    [](const RelayTestDevice& phone, const QByteArray&, qint64 now) {
                        return phone.request(Op::read, readRecord, now, std::nullopt);
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"withoutStamp",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        Message parts = phone.request(Op::read, readRecord, now, key);
                        parts.front().ts.reset();
                        return parts;
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"fromAStranger",
                    [](const RelayTestDevice&, const QByteArray& key, qint64 now) {
                        return RelayTestDevice().request(Op::read, readRecord, now, key);
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"signedByAnotherKey",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        RelayTestDevice impostor;
                        impostor.id = phone.id;
                        return impostor.request(Op::read, readRecord, now, key);
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"dataChangedAfterSigning",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        Message parts = phone.request(Op::read, readRecord, now, key);
                        parts.front().data = phone.request(Op::read, QJsonObject{}, now, key).front().data;
                        return parts;
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"stampChangedAfterSigning",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        Message parts = phone.request(Op::read, readRecord, now - 10'000, key);
                        parts.front().ts = now;
                        return parts;
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"opChangedAfterSigning",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        Message parts = phone.request(Op::read, readRecord, now, key);
                        parts.front().op = Op::save;
                        return parts;
                    },
                    Admission::Verdict::notAllowed, notAllowedText, false},
        HostileCase{"justOverFiveMinutesOld",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        return phone.request(Op::read, readRecord, now - 300'001, key);
                    },
                    Admission::Verdict::refused, clockText, false},
        // Half the range of stamps away: the distance itself does not fit.
        HostileCase{"stampedHalfTheRangeAway",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        return phone.request(Op::read, readRecord, now + std::numeric_limits<qint64>::min(), key);
                    },
                    Admission::Verdict::refused, clockText, false},
        HostileCase{"sealedForAnotherDevice",
                    [](const RelayTestDevice& phone, const QByteArray&, qint64 now) {
                        return phone.request(Op::read, readRecord, now, QByteArray(32, '\x07'));
                    },
                    Admission::Verdict::admitted, unopenedText, false},
        HostileCase{"sealedBoxCut",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        Message parts = phone.request(Op::read, readRecord, now, key);
                        parts.front().data = QStringLiteral("AAAA");
                        return resigned(parts, phone, now);
                    },
                    Admission::Verdict::admitted, unopenedText, false},
        HostileCase{"notBase64",
                    [](const RelayTestDevice& phone, const QByteArray& key, qint64 now) {
                        Message parts = phone.request(Op::read, readRecord, now, key);
                        parts.front().data = QStringLiteral("no*base64");
                        return resigned(parts, phone, now);
                    },
                    Admission::Verdict::admitted, unopenedText, false}),
    CaseName());

TEST_F(RelayRegistryTest, AReplayIsRefusedAsAnsweredWhileFreshAndByTheClockAfter)
{
    const RelayTestDevice phone;
    memory.kept = QJsonDocument(QJsonArray{encodeRecord(phone.record())}).toJson();
    const auto registry = makeRegistry();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Message parts = phone.request(Op::read, readRecord, nowMs(now), phone.sealKeyWith(agreement));
    EXPECT_TRUE(registry->openRequest(parts, now));
    const auto again = registry->openRequest(parts, now.addSecs(299));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, QStringLiteral("That request was already answered."));
    EXPECT_FALSE(again.error().unpaired);
    EXPECT_EQ(again.error().sealKey, phone.sealKeyWith(agreement));
    const auto later = registry->openRequest(parts, now.addMSecs(300'001));
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().message, clockText);
}

TEST(HostileEnvelopes, WrongOrMissingFieldsAndUnknownOpsDoNotRead)
{
    const QJsonObject good{{QStringLiteral("id"), QStringLiteral("i")},   {QStringLiteral("to"), QStringLiteral("t")},
                           {QStringLiteral("from"), QStringLiteral("f")}, {QStringLiteral("op"), QStringLiteral("read")},
                           {QStringLiteral("part"), 0},                   {QStringLiteral("parts"), 1},
                           {QStringLiteral("data"), QStringLiteral("")}};
    ASSERT_TRUE(decodeRecord<Envelope>(good));
    const std::vector<std::pair<QString, QJsonValue>> spoiled{
        {QStringLiteral("op"), QStringLiteral("format")}, {QStringLiteral("op"), QStringLiteral("Read")},
        {QStringLiteral("id"), QJsonValue()},             {QStringLiteral("from"), 7},
        {QStringLiteral("part"), 0.5},                    {QStringLiteral("parts"), QStringLiteral("1")},
        {QStringLiteral("ts"), QStringLiteral("now")},    {QStringLiteral("sealed"), QStringLiteral("yes")},
    };
    for (const auto& [key, value] : spoiled) {
        QJsonObject envelope = good;
        envelope.insert(key, value);
        EXPECT_FALSE(decodeRecord<Envelope>(envelope)) << key.toStdString();
    }
}
