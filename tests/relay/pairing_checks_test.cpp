#include "relay/pairing_checks.h"

#include <gtest/gtest.h>

using namespace MacLink;

// Expected values computed apart from this code, with Python's hashlib and hmac.
TEST(PairingChecks, TheCodeIsSixDigitsOfTheDigestWithASpace)
{
    EXPECT_EQ(pairingCode(QByteArray()), QStringLiteral("012 610"));
    EXPECT_EQ(pairingCode("tavrin"), QStringLiteral("762 849"));
    EXPECT_EQ(pairingCode("pairing code"), QStringLiteral("049 249"));
}

TEST(PairingChecks, TheSealKeyIsHkdfOverTheSecretWithBothIdsInOrder)
{
    QByteArray secret(32, '\0');
    for (int i = 0; i < 32; ++i)
        secret[i] = char(i);
    const QByteArray key = deriveSealKey(secret, QStringLiteral("phone"), QStringLiteral("computer")).value();
    EXPECT_EQ(key.toHex(), QByteArray("1e66d835bf3fecd07bcba57fe638fdd87b49f7ca7bc73dd7c3caca154d837335"));
    EXPECT_EQ(deriveSealKey(secret, QStringLiteral("phone"), QStringLiteral("computer")), key);
    EXPECT_NE(deriveSealKey(secret, QStringLiteral("computer"), QStringLiteral("phone")), key);
    // A "|" inside an id is taken as it is.
    EXPECT_EQ(deriveSealKey(secret, QStringLiteral("pho"), QStringLiteral("ne|computer")),
              deriveSealKey(secret, QStringLiteral("pho|ne"), QStringLiteral("computer")));
}

TEST(PairingChecks, TheCommitmentCoversEveryPieceInOrder)
{
    const QByteArray a(65, 'a'), b(65, 'b'), c(65, 'c'), n(32, 'n');
    EXPECT_EQ(commitment(a, b, c, n).size(), 32);
    EXPECT_NE(commitment(a, b, c, n), commitment(b, a, c, n));
    EXPECT_NE(commitment(a, b, c, n), commitment(a, b, c, QByteArray(32, 'm')));
}
