// The computer's side of the link against a phone written with WebCrypto:
// every envelope each side makes must check and open on the other.

#include "phone_peer.h"
#include "random_bytes.h"

#include "relay/record_coding.h"
#include "relay/assembler.h"
#include "relay/pairing_checks.h"
#include "relay/pairing_records.h"
#include "relay/payload.h"

#include <QJsonArray>
#include <QUuid>

#include <gtest/gtest.h>

using namespace MacLink;

namespace {

// The same string goes to the phone as macId, into deriveSealKey and into the from field of the
// replies, so the two sides stay in step when it changes.
const QString computerID = QStringLiteral("6f1c2a9e-8f43-4c55-9a0e-2b7d5f0c1e3a");

// GoogleTest builds this fixture anew for each test, so every test has its own Node process and
// its own agreement key, and no seal key carries over.
class PhoneInterop : public testing::Test {
protected:
    void SetUp() override
    {
        // With TAVRIN_REQUIRE_PEERS set, start() has already recorded a failure when node is
        // missing. GTEST_SKIP returns from SetUp, and the test body does not run.
        if (!m_phone.start())
            GTEST_SKIP() << "node is not on PATH";
        // Init has to be the first command: its answer gives the device id and the two public keys
        // that the rest of the fixture is built from. Keys cross as base64 of their X9.63 form.
        const QJsonObject device = m_phone.ask({
            {QStringLiteral("cmd"), QStringLiteral("init")},
            {QStringLiteral("macKey"), QString::fromLatin1(m_agreement.publicKey().x963().toBase64())},
            {QStringLiteral("macId"), computerID},
        });
        m_deviceID = device.value(QStringLiteral("deviceId")).toString();
        m_signingKey = QByteArray::fromBase64(device.value(QStringLiteral("key")).toString().toLatin1());
        m_agreementKey = QByteArray::fromBase64(device.value(QStringLiteral("agreementKey")).toString().toLatin1());
        // A failed assertion from here on keeps the test body from running, so the tests can count
        // on a complete set of keys.
        const auto peer = PublicKey::fromX963(m_agreementKey);
        ASSERT_TRUE(peer);
        const auto secret = m_agreement.sharedSecret(*peer);
        ASSERT_TRUE(secret);
        // Both ids go into the key, the device's before the computer's. Swapping them on one side
        // only would leave the two sides with different keys.
        m_sealKey = deriveSealKey(*secret, m_deviceID, computerID).value();
    }

    // The phone's envelopes for `payload`, sealed and signed at `ts`.
    Message phoneSends(Op op, const QByteArray& payload, qint64 ts = 1'766'000'000'000)
    {
        // The payload crosses as a string inside the JSON command, so it must be UTF-8 text. Each
        // call takes a new id, so two messages never share one.
        return m_phone.sends({
            {QStringLiteral("cmd"), QStringLiteral("send")},
            {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {QStringLiteral("op"), enumName(op)},
            {QStringLiteral("payload"), QString::fromUtf8(payload)},
            {QStringLiteral("seal"), true},
            {QStringLiteral("sign"), true},
            {QStringLiteral("ts"), ts},
        });
    }

    // What the phone reads from the computer's envelopes, checked under `signer`.
    QJsonObject phoneOpens(const Message& parts, const PublicKey& signer)
    {
        // The signer's key travels with the command instead of being fixed at init, which lets a
        // test have the phone check under a key that did not sign.
        QJsonArray envelopes;
        for (const Envelope& part : parts)
            envelopes.append(encodeRecord(part));
        return m_phone.ask({
            {QStringLiteral("cmd"), QStringLiteral("open")},
            {QStringLiteral("envelopes"), envelopes},
            {QStringLiteral("verifyKey"), QString::fromLatin1(signer.x963().toBase64())},
        });
    }

    PhonePeer m_phone;
    // Its public half is sent at init and used again as the computer's key in the pairing test, so
    // it must stay the same for the whole test.
    PrivateKey m_agreement = PrivateKey::generate();
    QString m_deviceID;
    QByteArray m_signingKey;
    QByteArray m_agreementKey;
    QByteArray m_sealKey;
};

// A payload that deflate cannot shrink much, so it spans several parts.
QByteArray noisyPayload(qsizetype characters)
{
    // Base64 turns 3 bytes into 4 characters: 150,000 characters come from 112,500 random bytes.
    // Each character carries 6 random bits, so deflate can save about a quarter at best.
    return QJsonDocument(QJsonObject{{QStringLiteral("text"), QString::fromLatin1(randomBytes(characters * 3 / 4).toBase64())}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

TEST_F(PhoneInterop, ARequestSealedAndSignedByThePhoneChecksAndOpensHere)
{
    const QByteArray record = R"({"checkout":"/home/me/src/app","path":"src/main.cpp"})";
    const Message parts = phoneSends(Op::read, record);
    ASSERT_EQ(parts.size(), 1);
    const auto signer = PublicKey::fromX963(m_signingKey);
    ASSERT_TRUE(signer);
    EXPECT_TRUE(verifySignature(parts, *signer));
    const auto opened = openPayload(parts, m_sealKey, requestLimit);
    ASSERT_TRUE(opened) << opened.error().message().toStdString();
    // Comparing parsed objects leaves key order and spacing out of the result.
    EXPECT_EQ(*opened, QJsonDocument::fromJson(record).object());
}

TEST_F(PhoneInterop, AMultiPartRequestArrivingOutOfOrderAssemblesChecksAndOpens)
{
    const QByteArray record = noisyPayload(150'000);
    Message parts = phoneSends(Op::save, record);
    // The count is asserted before the swap, which reads index 2. Swapping the first and last
    // parts then delivers them in the order 3, 2, 1.
    ASSERT_EQ(parts.size(), 3);
    std::swap(parts[0], parts[2]);
    Assembler assembler;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each add overwrites the last result, so what is checked is that the message is whole once
    // the final part is in.
    std::optional<Message> whole;
    for (const Envelope& part : parts)
        whole = assembler.add(part, now);
    ASSERT_TRUE(whole);
    // The signature is checked on the envelopes as the phone sent them, still sealed; open() below
    // returns a different message.
    EXPECT_TRUE(verifySignature(*whole, *PublicKey::fromX963(m_signingKey)));
    const auto opened = open(*whole, m_sealKey);
    ASSERT_TRUE(opened);
    // Opening joins the three sealed parts into one envelope that counts itself as a single part.
    ASSERT_EQ(opened->size(), 1);
    EXPECT_EQ(opened->front().parts, 1);
    // The payload is already unsealed here, so no key is passed.
    const auto payload = openPayload(*opened, std::nullopt, requestLimit);
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload, QJsonDocument::fromJson(record).object());
}

TEST_F(PhoneInterop, AReplySealedAndSignedHereOpensAndChecksOnThePhone)
{
    // One reply in one part and one long enough for several.
    for (const QByteArray& record : {QByteArray(R"({"saved":true,"hash":"ab"})"), noisyPayload(130'000)}) {
        const PrivateKey signer = PrivateKey::generate();
        const Message parts = writeMessage(QJsonDocument::fromJson(record).object(),
                                           {.id = QStringLiteral("r-1"), .to = m_deviceID, .from = computerID, .op = Op::save},
                                           {.sealKey = m_sealKey, .signer = &signer, .signedAt = -5}).value();
        const QJsonObject read = phoneOpens(parts, signer.publicKey());
        EXPECT_TRUE(read.value(QStringLiteral("verified")).toBool());
        EXPECT_EQ(QJsonDocument::fromJson(read.value(QStringLiteral("payload")).toString().toUtf8()).object(),
                  QJsonDocument::fromJson(record).object());
    }
}

TEST_F(PhoneInterop, ThePhoneRefusesAReplySignedByAnotherKey)
{
    const PrivateKey signer = PrivateKey::generate();
    const Message parts = writeMessage(encodeRecord(Done()),
                                       {.id = QStringLiteral("r-2"), .to = m_deviceID, .from = computerID, .op = Op::answer},
                                       {.sealKey = m_sealKey, .signer = &signer, .signedAt = 0}).value();
    // A missing field would read as false too, but ask() fails the test if the phone answers with
    // an error.
    EXPECT_FALSE(phoneOpens(parts, PrivateKey::generate().publicKey()).value(QStringLiteral("verified")).toBool());
}

TEST_F(PhoneInterop, CommitmentAndPairingCodeAgreeWithThePhone)
{
    const QByteArray macNonce = QByteArray(32, '\x5a');
    const QJsonObject pairing = m_phone.ask({
        {QStringLiteral("cmd"), QStringLiteral("pairing")},
        {QStringLiteral("macNonce"), QString::fromLatin1(macNonce.toBase64())},
    });
    const QByteArray nonce = QByteArray::fromBase64(pairing.value(QStringLiteral("nonce")).toString().toLatin1());
    const QByteArray macKey = m_agreement.publicKey().x963();
    // The commitment covers the three public keys and the phone's own nonce, but not macNonce.
    EXPECT_EQ(commitment(m_signingKey, m_agreementKey, macKey, nonce).toBase64(),
              pairing.value(QStringLiteral("commitment")).toString().toLatin1());
    // The code covers both nonces. The pieces are joined without separators, so the phone must use
    // this same order to reach the same code.
    EXPECT_EQ(pairingCode(pairingCodeLabel() + m_signingKey + m_agreementKey + macKey + nonce + macNonce),
              pairing.value(QStringLiteral("code")).toString());
}
