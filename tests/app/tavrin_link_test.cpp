/*
 * Checks TavrinLink in both directions. A table of URL strings goes through parse(), each row
 * naming the link it must give or none for a refusal, and links built in code go through url() and
 * back through parse(). The rows pin what is tolerated as well as what is refused, so a change in
 * leniency fails under the name of its case.
 */
#include "app/tavrin_link.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

// Shared by the project and task links. QUuid compares by value, so the URL written in lower case
// must give this same id.
const QUuid projectId = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

struct ParseCase {
    std::string name;
    QString url;
    std::optional<TavrinLink> expected; // none: refused
};

class TavrinLinkParsing : public testing::TestWithParam<ParseCase> {};

TEST_P(TavrinLinkParsing, ReadsOnlyWhatALinkMayName)
{
    const ParseCase& c = GetParam();
    const auto parsed = TavrinLink::parse(QUrl(c.url));
    if (c.expected) {
        // Asserted rather than expected, because the next line dereferences the result and must
        // not run without a value.
        ASSERT_TRUE(parsed.has_value()) << qPrintable(parsed.error());
        EXPECT_EQ(*parsed, *c.expected);
    } else {
        ASSERT_FALSE(parsed.has_value());
        EXPECT_FALSE(parsed.error().isEmpty()); // the reason goes to the log
    }
}

// Project links ignore a segment after the id, while code links need exactly two. The encoded
// slash must not be decoded before the path is split: `acme/..%2F..%2Fetc` counts as two segments,
// of which the second is refused. With several `branch` items the first one counts, so
// `x=1&branch=feature/a&branch=b` gives `feature/a`, and an empty branch equals no branch at all.
INSTANTIATE_TEST_SUITE_P(
    Links, TavrinLinkParsing,
    testing::Values(
        ParseCase{"project", "tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF", TavrinLink::project(projectId)},
        ParseCase{"project_lower_case", "tavrin://project/6f9619ff-8b86-d011-b42d-00c04fc964ff",
                  TavrinLink::project(projectId)},
        ParseCase{"project_extra_segment_ignored", "tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF/more",
                  TavrinLink::project(projectId)},
        ParseCase{"task", "tavrin://task/6F9619FF-8B86-D011-B42D-00C04FC964FF", TavrinLink::task(projectId)},
        ParseCase{"project_without_id", "tavrin://project/", std::nullopt},
        ParseCase{"project_malformed_uuid", "tavrin://project/6F9619FF-8B86-D011-B42D", std::nullopt},
        ParseCase{"project_braced_uuid", "tavrin://project/%7B6F9619FF-8B86-D011-B42D-00C04FC964FF%7D", std::nullopt},
        ParseCase{"code_with_branch", "tavrin://code/acme/widgets?branch=main",
                  TavrinLink::code(QStringLiteral("acme/widgets"), QStringLiteral("main"))},
        ParseCase{"code_without_branch", "tavrin://code/acme/widgets",
                  TavrinLink::code(QStringLiteral("acme/widgets"))},
        ParseCase{"code_empty_branch",
                  "tavrin://code/acme/widgets?branch=", TavrinLink::code(QStringLiteral("acme/widgets"))},
        ParseCase{"code_branch_after_other_items", "tavrin://code/acme/widgets?x=1&branch=feature/a&branch=b",
                  TavrinLink::code(QStringLiteral("acme/widgets"), QStringLiteral("feature/a"))},
        ParseCase{"code_one_segment", "tavrin://code/acme", std::nullopt},
        ParseCase{"code_three_segments", "tavrin://code/group/sub/widgets", std::nullopt},
        ParseCase{"code_encoded_slash_stays_one_segment", "tavrin://code/acme/..%2F..%2Fetc", std::nullopt},
        ParseCase{"code_dot_dot_part", "tavrin://code/../widgets", std::nullopt},
        ParseCase{"code_branch_starting_with_dash", "tavrin://code/acme/widgets?branch=-delete", std::nullopt},
        ParseCase{"code_branch_with_dots", "tavrin://code/acme/widgets?branch=a..b", std::nullopt},
        ParseCase{"code_branch_with_space", "tavrin://code/acme/widgets?branch=a%20b", std::nullopt},
        ParseCase{"code_branch_with_control", "tavrin://code/acme/widgets?branch=a%0Ab", std::nullopt},
        ParseCase{"unknown_host", "tavrin://settings/6F9619FF-8B86-D011-B42D-00C04FC964FF", std::nullopt},
        ParseCase{"other_scheme", "https://project/6F9619FF-8B86-D011-B42D-00C04FC964FF", std::nullopt},
        ParseCase{"no_host", "tavrin:project/6F9619FF-8B86-D011-B42D-00C04FC964FF", std::nullopt}),
    CaseName{});

TEST(TavrinLinkBuilding, EveryLinkParsesBackToItself)
{
    // The last link carries characters that mean something in a query. Left unescaped, the `&` in
    // `feature/a+b&c=d` would end the branch at `feature/a+b` and turn `c=d` into an item of its
    // own.
    for (const TavrinLink& link :
         {TavrinLink::project(projectId), TavrinLink::task(projectId), TavrinLink::code(QStringLiteral("acme/widgets")),
          TavrinLink::code(QStringLiteral("acme/widgets"), QStringLiteral("feature/a+b&c=d"))}) {
        SCOPED_TRACE(qPrintable(link.url().toString()));
        const auto parsed = TavrinLink::parse(link.url());
        ASSERT_TRUE(parsed.has_value()) << qPrintable(parsed.error());
        EXPECT_EQ(*parsed, link);
    }
    // A round trip still passes when url() and parse() change together, so one spelling is pinned
    // literally: upper case and no braces, unlike what QUuid::toString() gives by default.
    EXPECT_EQ(TavrinLink::project(projectId).url().toString(),
              QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF"));
}

} // namespace
