/*
 * Checks how a release summary body is read from JSON, written back and compared. Decoding yields
 * either a body or an error with a message, and several tests go through a helper that reports an
 * error and carries on with an empty body. The thread through them is that an absent field and an
 * empty list are different values and must stay so in decoding, encoding and comparison. Malformed
 * inputs run through one parameterised test that expects the whole decode to fail.
 */
#include "model/release_summary_body.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// For text that is expected to be valid. A failure is recorded with the input and the error
// message, and the test then continues on an empty body. The error is read only when there is no
// value.
ReleaseSummaryBody decoded(const QByteArray& json)
{
    auto body = ReleaseSummaryBody::decode(json);
    EXPECT_TRUE(body.has_value()) << json.constData() << ": " << (body ? "" : qPrintable(body.error().message()));
    return body.value_or(ReleaseSummaryBody{});
}

TEST(ReleaseSummaryBodyTest, EmptyObjectHasNoFieldsAndEncodesBackToEmptyObject)
{
    const ReleaseSummaryBody body = decoded("{}");
    EXPECT_EQ(body, ReleaseSummaryBody{});
    EXPECT_FALSE(body.breaking || body.deprecations || body.notable || body.migrationUrl);
    EXPECT_EQ(body.encode(), "{}");
}

TEST(ReleaseSummaryBodyTest, NullIsAbsentButAnEmptyListStaysAList)
{
    // null reads like a missing key and is not written back, while the empty list stays a present
    // list of size 0 and is.
    const ReleaseSummaryBody body = decoded(R"({"breaking":null,"notable":[]})");
    EXPECT_FALSE(body.breaking.has_value());
    ASSERT_TRUE(body.notable.has_value());
    EXPECT_TRUE(body.notable->isEmpty());
    EXPECT_FALSE(body.deprecations.has_value());
    EXPECT_FALSE(body.migrationUrl.has_value());
    EXPECT_EQ(body.encode(), R"({"notable":[]})");
}

TEST(ReleaseSummaryBodyTest, EncodesEveryFieldWithSortedKeysAndReadsItBack)
{
    // The ways a field can be filled: an item with all three parts, an empty list, an item with a
    // title alone, and one whose symbols list is present but empty.
    const ReleaseSummaryBody body{
        QList<BriefingItem>{{u"Drops Node 16"_s, u"Needs Node 18 or later."_s, QStringList{u"engines"_s}}},
        QList<BriefingItem>{},
        QList<BriefingItem>{{u"Faster builds"_s, std::nullopt, std::nullopt},
                            {u"New hook"_s, std::nullopt, QStringList{}}},
        u"https://example.dev/migrate"_s,
    };
    // Keys are in alphabetical order at both levels, and slashes are written with a backslash
    // before them. An absent detail leaves its key out, yet an empty symbols list is written.
    const QByteArray json =
        R"({"breaking":[{"detail":"Needs Node 18 or later.","symbols":["engines"],"title":"Drops Node 16"}],)"
        R"("deprecations":[],"migrationUrl":"https:\/\/example.dev\/migrate",)"
        R"("notable":[{"title":"Faster builds"},{"symbols":[],"title":"New hook"}]})";
    EXPECT_EQ(body.encode(), json);
    EXPECT_EQ(decoded(json), body);
}

TEST(ReleaseSummaryBodyTest, ExtraKeysAreReadPastAndLostOnEncoding)
{
    // Unknown keys do not make the decode fail, either in an item or at the top level, and the
    // null symbols list counts as absent, so only the title is left to write.
    const ReleaseSummaryBody body =
        decoded(R"({"notable":[{"title":"T","severity":"high","symbols":null}],"generator":{"v":2}})");
    ASSERT_TRUE(body.notable.has_value());
    ASSERT_EQ(body.notable->size(), 1);
    EXPECT_EQ(body.notable->first(), (BriefingItem{u"T"_s, std::nullopt, std::nullopt}));
    EXPECT_EQ(body.encode(), R"({"notable":[{"title":"T"}]})");
}

struct RefusedCase {
    const char* name;
    QByteArray json;
};

class ReleaseSummaryBodyRefusalTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(ReleaseSummaryBodyRefusalTest, FailsAsAWhole)
{
    const auto body = ReleaseSummaryBody::decode(GetParam().json);
    ASSERT_FALSE(body.has_value());
    EXPECT_FALSE(body.error().message().isEmpty());
}

// The first case puts a readable notable list beside a bad breaking item: one bad element must
// fail the decode, not yield a body holding the good part.
INSTANTIATE_TEST_SUITE_P(Cases, ReleaseSummaryBodyRefusalTest,
                         testing::Values(RefusedCase{"ItemWithDetailButNoTitle",
                                                     R"({"notable":[{"title":"ok"}],"breaking":[{"detail":"d"}]})"},
                                         RefusedCase{"NullTitle", R"({"notable":[{"title":null}]})"},
                                         RefusedCase{"NumberTitle", R"({"notable":[{"title":5}]})"},
                                         RefusedCase{"DetailNotText", R"({"notable":[{"title":"t","detail":false}]})"},
                                         RefusedCase{"SymbolsNotAList", R"({"notable":[{"title":"t","symbols":"x"}]})"},
                                         RefusedCase{"SymbolNotText",
                                                     R"({"notable":[{"title":"t","symbols":["a",null]}]})"},
                                         RefusedCase{"ListIsAnObject", R"({"breaking":{}})"},
                                         RefusedCase{"ItemNotAnObject", R"({"deprecations":["x"]})"},
                                         RefusedCase{"MigrationUrlNotText", R"({"migrationUrl":3})"},
                                         RefusedCase{"TopLevelArray", "[]"}, RefusedCase{"NotJson", "{notable"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReleaseSummaryBodyTest, ComparesByValueWithAbsentApartFromEmpty)
{
    const BriefingItem item{u"T"_s, u"D"_s, QStringList{u"f"_s}};
    const ReleaseSummaryBody withItem{QList<BriefingItem>{item}, std::nullopt, std::nullopt, std::nullopt};
    const ReleaseSummaryBody same{QList<BriefingItem>{item}, std::nullopt, std::nullopt, std::nullopt};
    const ReleaseSummaryBody emptyList{std::nullopt, QList<BriefingItem>{}, std::nullopt, std::nullopt};

    EXPECT_EQ(withItem, same);
    EXPECT_EQ(qHash(withItem), qHash(same));
    EXPECT_NE(emptyList, ReleaseSummaryBody{});
    EXPECT_NE((BriefingItem{u"T"_s, std::nullopt, QStringList{}}), (BriefingItem{u"T"_s, std::nullopt, std::nullopt}));
    EXPECT_NE((BriefingItem{u"T"_s, u"D"_s, std::nullopt}), (BriefingItem{u"T"_s, u"E"_s, std::nullopt}));

    // withItem and same are equal and hash alike, so they collapse into one entry: four values go
    // in and three remain.
    const QSet<ReleaseSummaryBody> set{withItem, same, emptyList, ReleaseSummaryBody{}};
    EXPECT_EQ(set.size(), 3);
}

} // namespace
