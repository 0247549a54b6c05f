/*
 * Checks how JSON objects become relay records and back. Each text is parsed to a QJsonObject and
 * handed to decodeRecord, which gives either the record or an error with a message. The cases pin
 * down strictness, such as exact key case and number types, and tolerance, such as unknown keys.
 * The round trips then compare whole records after encodeRecord.
 */
#include "relay/record_coding.h"
#include "relay/envelope.h"
#include "relay/pairing_records.h"

#include "support/case_name.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace MacLink;

namespace {

QJsonObject objectOf(const char* json)
{
    // Text that is not an object, such as "[1]", becomes an empty object here, so that case fails
    // for its missing fields.
    return QJsonDocument::fromJson(json).object();
}

// Holds the required fields and none of the optional ones, which lets the round trip below start
// from a record with every optional unset.
const char* const plainEnvelope = R"({"id":"m1","to":"computer","from":"phone","op":"read","part":0,"parts":1,"data":"AA=="})";

struct EnvelopeCase {
    std::string name;
    const char* json;
    bool reads;
};

class EnvelopeReading : public testing::TestWithParam<EnvelopeCase> {};

} // namespace

TEST_P(EnvelopeReading, ReadsOnlyWhatTheLinkAllows)
{
    const auto envelope = decodeRecord<Envelope>(objectOf(GetParam().json));
    // On an unexpected refusal the decoder's own message is printed. There is no error to read
    // when an envelope was decoded.
    EXPECT_EQ(envelope.has_value(), GetParam().reads) << (envelope ? "" : envelope.error().message().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Envelopes, EnvelopeReading,
    testing::Values(
        EnvelopeCase{"plain", plainEnvelope, true},
        EnvelopeCase{"nullSealedAndUnknownKey",
                     R"({"id":"m","to":"c","from":"p","op":"read","part":0,"parts":1,"data":"","sealed":null,"extra":1})", true},
        EnvelopeCase{"opInOtherCase", R"({"id":"m","to":"c","from":"p","op":"Read","part":0,"parts":1,"data":""})", false},
        EnvelopeCase{"unknownOp", R"({"id":"m","to":"c","from":"p","op":"format","part":0,"parts":1,"data":""})", false},
        EnvelopeCase{"partAsText", R"({"id":"m","to":"c","from":"p","op":"read","part":"0","parts":1,"data":""})", false},
        EnvelopeCase{"partWithFraction", R"({"id":"m","to":"c","from":"p","op":"read","part":0.5,"parts":1,"data":""})", false},
        EnvelopeCase{"keyInOtherCase", R"({"ID":"m","to":"c","from":"p","op":"read","part":0,"parts":1,"data":""})", false},
        EnvelopeCase{"nullData", R"({"id":"m","to":"c","from":"p","op":"read","part":0,"parts":1,"data":null})", false},
        EnvelopeCase{"sealedAsText", R"({"id":"m","to":"c","from":"p","op":"read","part":0,"parts":1,"data":"","sealed":"yes"})", false},
        EnvelopeCase{"notAnObject", "[1]", false}),
    CaseName());

TEST(EnvelopeCoding, AbsentOptionalsAreLeftOutAndEveryFieldRoundTrips)
{
    const auto plain = decodeRecord<Envelope>(objectOf(plainEnvelope));
    ASSERT_TRUE(plain);
    for (const char* key : {"error", "ts", "sig", "unpaired", "sealed"}) {
        // An unset field must leave its key out altogether, not write it as null.
        EXPECT_FALSE(encodeRecord(*plain).contains(QLatin1String(key))) << key;
    }
    Envelope full = *plain;
    full.error = QStringLiteral("no");
    // One beyond 2^53 in size, which a double cannot hold: passing through one would give ...992
    // and fail the comparison.
    full.ts = -9'007'199'254'740'993;
    full.sig = QStringLiteral("c2ln");
    full.unpaired = true;
    // A false that was set must come back as false and not as absent.
    full.sealed = false;
    EXPECT_EQ(decodeRecord<Envelope>(encodeRecord(full)), full);
}

TEST(PairingRecords, ReadWithTheirOptionalPiecesMissingButNotTheirKind)
{
    const auto bare = decodeRecord<PairRequest>(objectOf(R"({"key":"k","name":"Phone","kind":"phone"})"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->agreementKey || bare->macKey || bare->commitment);
    // The same request without its kind is refused, while the three missing keys above were
    // accepted.
    EXPECT_FALSE(decodeRecord<PairRequest>(objectOf(R"({"key":"k","name":"Phone"})")));
    const auto reply = decodeRecord<MacKeyReply>(objectOf(R"({"key":"k"})"));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->pairing);
    EXPECT_EQ(decodeRecord<MacKeyReply>(encodeRecord(MacKeyReply{.key = QStringLiteral("k"), .pairing = MacKeyReply::scheme})),
              (MacKeyReply{.key = QStringLiteral("k"), .pairing = 2}));
}

TEST(PairingRecords, DoneIsAnEmptyObjectAndAnyObjectReadsAsDone)
{
    EXPECT_EQ(QJsonDocument(encodeRecord(Done())).toJson(QJsonDocument::Compact), QByteArray("{}"));
    EXPECT_TRUE(decodeRecord<Done>(objectOf(R"({"anything":1})")));
    // Done ignores what an object contains, but the value still has to be an object.
    EXPECT_FALSE(decodeRecord<Done>(QJsonValue(1)));
}
