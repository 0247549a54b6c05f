#include "relay/link_context.h"
#include "relay/payload.h"
#include "relay/seal_box.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "failing_random.h"
#include "random_bytes.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace MacLink;

namespace {

const QByteArray payloadKey(32, '\x11');
const Addressing payloadAddress{.id = QStringLiteral("m1"), .to = QStringLiteral("phone"),
                                .from = QStringLiteral("computer"), .op = Op::read};

// An unsealed one-part message whose payload text is `text`.
Message plainMessage(const QString& text)
{
    Message parts = writeMessage(QJsonObject(), payloadAddress, {}).value();
    parts.front().data = text;
    return parts;
}

} // namespace

TEST(PayloadWriting, SlicesThePayloadTextAtSixtyThousandCharacters)
{
    // Padded base64 grows four characters at a time, so one character over
    // the slice is four here. Random text deflates to no fixed size: grow it
    // until its payload text has the length wanted, trying afresh on a jump.
    for (const qsizetype wanted : {partLength, partLength + 4}) {
        Message parts;
        for (int attempt = 0; attempt < 20 && joinedData(parts).size() != wanted; ++attempt) {
            const QByteArray noise = randomBytes(wanted);
            qsizetype bytes = wanted / 2;
            while (true) {
                parts = writeMessage(QJsonObject{{QStringLiteral("b"), QString::fromLatin1(noise.left(bytes).toHex())}},
                                     payloadAddress, {}).value();
                const qsizetype short_ = wanted - joinedData(parts).size();
                if (short_ <= 0)
                    break;
                // Each byte more adds about one and a half characters.
                bytes += std::max<qsizetype>(1, short_ / 2);
            }
        }
        ASSERT_EQ(joinedData(parts).size(), wanted);
        ASSERT_EQ(parts.size(), wanted == partLength ? 1 : 2);
        EXPECT_EQ(parts.back().data.size(), wanted == partLength ? partLength : 4);
        for (const Envelope& part : parts)
            EXPECT_EQ(part.parts, parts.size());
    }
}

TEST(PayloadOpening, ABoxOpensOnlyUnderTheEnvelopeItWasSealedFor)
{
    const Message sealed = writeMessage(QJsonObject{{QStringLiteral("path"), QStringLiteral("a.txt")}}, payloadAddress,
                                        {.sealKey = payloadKey}).value();
    ASSERT_TRUE(open(sealed, payloadKey));
    const std::vector<std::pair<const char*, std::function<void(Envelope&)>>> moves{
        {"id", [](Envelope& e) { e.id = QStringLiteral("m2"); }},
        {"op", [](Envelope& e) { e.op = Op::save; }},
        {"from", [](Envelope& e) { e.from = QStringLiteral("other"); }},
        {"to", [](Envelope& e) { e.to = QStringLiteral("other"); }},
    };
    for (const auto& [field, move] : moves) {
        Message moved = sealed;
        move(moved.front());
        const auto opened = open(moved, payloadKey);
        ASSERT_FALSE(opened) << field;
        EXPECT_EQ(opened.error().kind(), LinkError::Kind::unreadable) << field;
    }
    Message restamped = sealed;
    restamped.front().ts = 5;
    EXPECT_TRUE(open(restamped, payloadKey));
}

TEST(PayloadOpening, AnUnsealedMessageComesBackAsGiven)
{
    Message parts = writeMessage(QJsonObject(), payloadAddress, {}).value();
    parts.front().sealed = false;
    EXPECT_EQ(open(parts, payloadKey), parts);
}

TEST(PayloadOpening, InflationStopsJustPastItsLimit)
{
    const QByteArray exact(pairingLimit, 'a');
    EXPECT_EQ(inflate(deflateRaw(exact), pairingLimit), exact);
    const auto over = inflate(deflateRaw(exact + 'a'), pairingLimit);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind(), LinkError::Kind::tooLarge);
    // A bomb of 16 MiB of zeros is refused once past the limit.
    const QByteArray bomb = deflateRaw(QByteArray(1 << 24, '\0'));
    EXPECT_EQ(inflate(bomb, pairingLimit).error().kind(), LinkError::Kind::tooLarge);
}

TEST(PayloadOpening, DamagedDeflateIsTheDecompressorsErrorNotTooLarge)
{
    const QByteArray whole = deflateRaw(QByteArray(1000, 'x') + randomBytes(1000));
    for (const QByteArray& damaged : {QByteArray("\xff\xff\xff\xff", 4), whole.left(whole.size() / 2), QByteArray()}) {
        const auto inflated = inflate(damaged, requestLimit);
        ASSERT_FALSE(inflated);
        EXPECT_EQ(inflated.error().kind(), LinkError::Kind::corrupt) << inflated.error().message().toStdString();
    }
}

// Each hostile message is refused with the error that names its fault, from
// the raw parts to the decoded record.
TEST(PayloadOpening, HostileMessagesAreRefusedWithTheirOwnError)
{
    const QJsonObject record{{QStringLiteral("checkout"), QStringLiteral("/src/app")}};
    const Message sealed = writeMessage(record, payloadAddress, {.sealKey = payloadKey}).value();
    const QString sealedText = sealed.front().data;
    const QByteArray box = QByteArray::fromBase64(sealedText.toLatin1());
    auto sealedWith = [&](const QByteArray& bytes) {
        Message parts = sealed;
        parts.front().data = QString::fromLatin1(bytes.toBase64());
        return parts;
    };
    QByteArray flipped = box;
    flipped[20] = char(flipped[20] ^ 1);

    struct Hostile {
        const char* name;
        Message parts;
        std::optional<QByteArray> key;
        LinkError::Kind refusal;
    };
    const std::vector<Hostile> table{
        {"noParts", {}, payloadKey, LinkError::Kind::garbled},
        {"notBase64", plainMessage(QStringLiteral("a$b=")), payloadKey, LinkError::Kind::garbled},
        {"lineBreakInBase64", plainMessage(QStringLiteral("AAAA\nAAAA")), payloadKey, LinkError::Kind::garbled},
        {"missingPadding", plainMessage(QStringLiteral("AAA")), payloadKey, LinkError::Kind::garbled},
        {"sealedWithoutKey", sealed, std::nullopt, LinkError::Kind::noKey},
        {"wrongKey", sealed, QByteArray(32, '\x22'), LinkError::Kind::unreadable},
        {"alteredBox", sealedWith(flipped), payloadKey, LinkError::Kind::unreadable},
        {"boxOf27Bytes", sealedWith(box.left(27)), payloadKey, LinkError::Kind::unreadable},
        {"plainNotDeflate", plainMessage(QStringLiteral("////")), payloadKey, LinkError::Kind::corrupt},
        {"plainNotJson", plainMessage(QString::fromLatin1(deflateRaw("{nope").toBase64())), payloadKey,
         LinkError::Kind::undecodable},
        {"overTheLimit", plainMessage(QString::fromLatin1(deflateRaw(QByteArray(requestLimit + 1, ' ')).toBase64())),
         payloadKey, LinkError::Kind::tooLarge},
    };
    for (const Hostile& hostile : table) {
        const auto opened = openPayload(hostile.parts, hostile.key, requestLimit);
        ASSERT_FALSE(opened) << hostile.name;
        EXPECT_EQ(opened.error().kind(), hostile.refusal) << hostile.name;
        EXPECT_FALSE(opened.error().message().isEmpty()) << hostile.name;
    }
}

TEST(PayloadOpening, ASealedMessageInPartsGivenOutOfOrderOpensToOneEnvelope)
{
    Message parts = writeMessage(QJsonObject{{QStringLiteral("n"), 1}}, payloadAddress, {.sealKey = payloadKey}).value();
    // Cut its text into three parts by hand and list them 1, 2, 0.
    const QString text = parts.front().data;
    const qsizetype third = text.size() / 3;
    Message cut;
    for (qint64 part : {1, 2, 0}) {
        Envelope envelope = parts.front();
        envelope.part = part;
        envelope.parts = 3;
        envelope.data = part == 2 ? text.mid(2 * third) : text.mid(part * third, third);
        cut.append(envelope);
    }
    const auto opened = open(cut, payloadKey);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->size(), 1);
    EXPECT_EQ(opened->front().part, 0);
    EXPECT_EQ(opened->front().parts, 1);
    EXPECT_FALSE(opened->front().sealed);
    EXPECT_EQ(openPayload(*opened, std::nullopt, requestLimit), QJsonValue(QJsonObject{{QStringLiteral("n"), 1}}));
}

TEST(PayloadWriting, ASealThatGetsNoFreshNonceFailsWithNoEnvelopes)
{
    const QJsonObject record{{QStringLiteral("path"), QStringLiteral("a.txt")}};
    {
        const FailingRandom starved;
        const auto sealed = writeMessage(record, payloadAddress, {.sealKey = payloadKey});
        ASSERT_FALSE(sealed);
        EXPECT_EQ(sealed.error().kind(), LinkError::Kind::unsealable);
        // A short key is the cipher's failure, not a read past the key.
        EXPECT_FALSE(writeMessage(record, payloadAddress, {.sealKey = QByteArray()}));
    }
    EXPECT_TRUE(writeMessage(record, payloadAddress, {.sealKey = payloadKey}));
}
