/*
 * Signs a three-part message with a fresh key and checks that verifySignature accepts it untouched
 * and refuses it once something has changed. The signed bytes come from signatureBase, which takes
 * the id, operation, sender, receiver, time and the joined data of the parts; the time and
 * signature then travel on the first part. Other tests fix the exact text of those bytes, pass
 * parts through the assembler, and hold signatures and public keys to one accepted form.
 */
#include "relay/assembler.h"
#include "relay/link_context.h"
#include "relay/payload.h"

#include <gtest/gtest.h>

using namespace MacLink;

namespace {

class Signatures : public testing::Test {
protected:
    // A signed three-part message, listed in part order.
    Message signedMessage()
    {
        Message parts;
        for (qint64 part : {0, 1, 2}) {
            parts.append(Envelope{.id = QStringLiteral("m1"), .to = QStringLiteral("computer"),
                                  .from = QStringLiteral("phone"), .op = Op::save, .part = part, .parts = 3,
                                  .data = QStringLiteral("QUJD").repeated(int(part) + 1)});
        }
        // The signature covers the joined data, so the parts must be complete before this. They
        // carry 4, 8 and 12 characters, 24 together.
        const QByteArray base = signatureBase(QStringLiteral("m1"), Op::save, QStringLiteral("phone"),
                                              QStringLiteral("computer"), 1'766'000'000'000, joinedData(parts));
        parts.front().ts = 1'766'000'000'000;
        parts.front().sig = QString::fromLatin1(m_key.sign(base).toBase64());
        return parts;
    }

    PrivateKey m_key = PrivateKey::generate();
};

} // namespace

TEST_F(Signatures, TheBaseIsTheLabelTheFieldsAndTheHashOfTheText)
{
    EXPECT_EQ(signatureBase(QStringLiteral("i"), Op::macKey, QStringLiteral("f"), QStringLiteral("t"), -12, QString()),
              QByteArray("tavrin-relay/1\ni\nmacKey\nf\nt\n-12\n"
                         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_TRUE(signatureBase(QStringLiteral("i"), Op::macKey, QStringLiteral("f"), QStringLiteral("t"), 0, QString())
                    .contains("\nt\n0\n"));
    // The seal's context starts with the same lines but ends at the receiver, with no time, hash
    // or closing line break.
    EXPECT_EQ(sealContext(QStringLiteral("i"), Op::read, QStringLiteral("f"), QStringLiteral("t")),
              QByteArray("tavrin-relay/1\ni\nread\nf\nt"));
}

TEST_F(Signatures, AMessageVerifiesWhateverOrderItsPartsAreListedIn)
{
    Message parts = signedMessage();
    EXPECT_TRUE(verifySignature(parts, m_key.publicKey()));
    std::swap(parts[1], parts[2]);
    EXPECT_TRUE(verifySignature(parts, m_key.publicKey()));
}

TEST_F(Signatures, AnyChangeOrAnyOtherFormFailsTheCheck)
{
    // Some of these keep the meaning and change just the form. A forgiving Base64 reader would
    // skip the line break and get the right 64 bytes back, yet sigWithLineBreak must fail.
    // signedPartListedSecond leaves the parts intact but puts one without time or signature in
    // front, and noParts has no front at all.
    const std::vector<std::pair<const char*, std::function<void(Message&)>>> changes{
        {"id", [](Message& m) { m[0].id = QStringLiteral("m2"); }},
        {"op", [](Message& m) { m[0].op = Op::read; }},
        {"from", [](Message& m) { m[0].from = QStringLiteral("other"); }},
        {"to", [](Message& m) { m[0].to = QStringLiteral("other"); }},
        {"ts", [](Message& m) { m[0].ts = *m[0].ts + 1; }},
        {"dataOfALaterPart", [](Message& m) { m[2].data[0] = u'B'; }},
        {"aPartLeftOut", [](Message& m) { m.removeAt(1); }},
        {"noTs", [](Message& m) { m[0].ts.reset(); }},
        {"noSig", [](Message& m) { m[0].sig.reset(); }},
        {"sigNotBase64", [](Message& m) { m[0].sig = QStringLiteral("@@@@"); }},
        {"sigWithLineBreak", [](Message& m) { m[0].sig = m[0].sig->left(40) + u'\n' + m[0].sig->mid(40); }},
        {"sigShort", [](Message& m) { m[0].sig = QString::fromLatin1(QByteArray(63, '\1').toBase64()); }},
        {"signedPartListedSecond", [](Message& m) { std::swap(m[0], m[1]); }},
        {"noParts", [](Message& m) { m.clear(); }},
    };
    for (const auto& [name, change] : changes) {
        // The changes work in place, so each case starts from a newly signed message.
        Message parts = signedMessage();
        change(parts);
        EXPECT_FALSE(verifySignature(parts, m_key.publicKey())) << name;
    }
    EXPECT_FALSE(verifySignature(signedMessage(), PrivateKey::generate().publicKey()));
}

// The assembler counts parts against the count of the part just added; a
// message whose parts disagree on their count completes short, and the
// signature over the whole text refuses it.
TEST_F(Signatures, APartCountThatLiesIsRefusedByTheSignature)
{
    Message parts = signedMessage();
    parts[1].parts = 2;
    Assembler assembler;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(assembler.add(parts[0], now));
    // The first part said three and waits. This one says two, and two are now held, so the message
    // counts as whole with 12 of its 24 characters.
    const auto whole = assembler.add(parts[1], now);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 2);
    EXPECT_FALSE(verifySignature(*whole, m_key.publicKey()));
}

TEST_F(Signatures, TheDerFormOfAValidSignatureIsRefused)
{
    Message parts = signedMessage();
    // The raw form is 64 bytes, two numbers of 32. In the other form each number takes 2 bytes of
    // header and 33 of content, so the sequence holds 70, or 0x46.
    const QByteArray raw = QByteArray::fromBase64(parts[0].sig->toLatin1());
    // SEQUENCE of two INTEGERs, each with a zero byte so it reads positive.
    const QByteArray der = QByteArray("\x30\x46\x02\x21\x00", 5) + raw.left(32) + QByteArray("\x02\x21\x00", 3)
        + raw.mid(32);
    parts[0].sig = QString::fromLatin1(der.toBase64());
    EXPECT_FALSE(verifySignature(parts, m_key.publicKey()));
}

TEST(PublicKeys, OnlyAnUncompressedPointOnTheCurveIsAKey)
{
    const QByteArray point = PrivateKey::generate().publicKey().x963();
    EXPECT_TRUE(PublicKey::fromX963(point));
    QByteArray offCurve = point;
    // The point is 65 bytes: a lead byte and two coordinates of 32. This flips the lowest bit of
    // the second one.
    offCurve[64] = char(offCurve[64] ^ 1);
    // The third entry is the compressed form of the same x coordinate, which names a real point
    // and is still refused for its form.
    for (const QByteArray& bad : {offCurve, point.left(64), QByteArray(1, '\x02') + point.mid(1, 32), QByteArray()})
        EXPECT_FALSE(PublicKey::fromX963(bad)) << bad.toHex().toStdString();
}
