/*
 * Checks ObjectID, the value type for git's 20-byte SHA-1 ids: reading it from hex and raw bytes,
 * computing it for file contents, and using it in a set. Both readers return an empty optional for
 * input of the wrong length or with wrong characters.
 */
#include "git/object_id.h"

#include "support/case_name.h"

#include <QByteArray>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString lower = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

struct HexCase {
    std::string name;
    QString text;
    bool valid;
};

class ObjectIDHex : public testing::TestWithParam<HexCase> {};

TEST_P(ObjectIDHex, AcceptsOnlyFortyHexDigits)
{
    const HexCase& row = GetParam();
    const std::optional<ObjectID> fromText = ObjectID::fromHex(QStringView(row.text));
    // The text and byte overloads must agree on each row, refusals included.
    const std::optional<ObjectID> fromBytes = ObjectID::fromHex(QByteArrayView(row.text.toUtf8()));
    EXPECT_EQ(fromText.has_value(), row.valid);
    EXPECT_EQ(fromText, fromBytes);
    if (fromText) {
        EXPECT_EQ(fromText->hex(), row.text.toLower());
    }
}

// The nonAscii row is 40 characters as text but 41 bytes as UTF-8, so the two overloads meet
// different lengths and must both refuse it.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectIDHex,
                         testing::Values(HexCase{"lowerCase", lower, true}, HexCase{"upperCase", lower.toUpper(), true},
                                         HexCase{"thirtyNine", lower.left(39), false},
                                         HexCase{"fortyOne", lower + u'0', false},
                                         HexCase{"letterG", QString(lower).replace(20, 1, u'g'), false},
                                         HexCase{"nonAscii", QString(lower).replace(39, 1, QChar(0x00e9)), false},
                                         HexCase{"empty", QString(), false}),
                         CaseName());

TEST(ObjectID, UpperAndLowerCaseHexAreTheSameId)
{
    EXPECT_EQ(ObjectID::fromHex(QStringView(lower)), ObjectID::fromHex(QStringView(lower.toUpper())));
}

// Git hashes a short header with the type and size before the contents, so even an empty blob has
// an id of its own.
TEST(ObjectID, BlobIdsMatchGit)
{
    EXPECT_EQ(ObjectID::forBlob({}).hex(), QStringLiteral("e69de29bb2d1d6434b8b29ae775ad8c2e48c5391"));
    EXPECT_EQ(ObjectID::forBlob("hello").hex(), QStringLiteral("b6fc4c620b67d95f953a5c1c1230aaab5db5a1b0"));
    EXPECT_EQ(ObjectID::forBlob("hello").shortHex(), QStringLiteral("b6fc4c6"));
}

TEST(ObjectID, RawNeedsExactlyTwentyBytes)
{
    EXPECT_FALSE(ObjectID::fromRaw(QByteArray(19, 'x')));
    EXPECT_FALSE(ObjectID::fromRaw(QByteArray(21, 'x')));
    const QByteArray raw = QByteArray::fromHex(lower.toLatin1());
    const std::optional<ObjectID> id = ObjectID::fromRaw(raw);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->hex(), lower);
    EXPECT_EQ(id->view(), raw);
}

TEST(ObjectID, WorksAsASetKey)
{
    // The repeated "a" must collapse, which needs equal ids to hash equally.
    const QSet<ObjectID> ids{ObjectID::forBlob("a"), ObjectID::forBlob("b"), ObjectID::forBlob("a")};
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(ObjectID::forBlob("b")));
}

} // namespace
