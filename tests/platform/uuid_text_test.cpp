/*
 * Checks the two directions between QUuid and text: uuidText writes one fixed form, and parseUuid
 * accepts that form in either letter case and refuses the rest. Both directions are compared
 * against the same sample value.
 */
#include "platform/uuid_text.h"

#include <gtest/gtest.h>

namespace {

// Spelled in lower case, so the writing test shows that uuidText itself changes the case.
const QUuid sample = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff");

TEST(UuidTextTest, WritesTheCanonicalFormInUpperCaseWithoutBraces)
{
    EXPECT_EQ(uuidText(sample), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    // A null id is still written in full, as zeros, and not as an empty text.
    EXPECT_EQ(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

struct ParseCase {
    const char* name;
    const char* text;
    bool reads;
};

class ParseUuidTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseUuidTest, ReadsOnlyTheCanonicalForm)
{
    const std::optional<QUuid> parsed = parseUuid(QString::fromLatin1(GetParam().text));
    ASSERT_EQ(parsed.has_value(), GetParam().reads);
    if (parsed) {
        EXPECT_EQ(*parsed, sample);
    }
}

// QUuid::fromString would take the braces, so parseUuid has to be stricter. The hyphenMoved row
// keeps 36 characters and four hyphens but groups its first digits 7 and 5 instead of 8 and 4, so
// checking length or counting hyphens would not catch it.
INSTANTIATE_TEST_SUITE_P(Texts, ParseUuidTest,
                         testing::Values(ParseCase{"upper", "6F9619FF-8B86-D011-B42D-00C04FC964FF", true},
                                         ParseCase{"lower", "6f9619ff-8b86-d011-b42d-00c04fc964ff", true},
                                         ParseCase{"mixed", "6f9619FF-8b86-D011-b42d-00C04FC964ff", true},
                                         ParseCase{"braces", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", false},
                                         ParseCase{"noHyphens", "6F9619FF8B86D011B42D00C04FC964FF", false},
                                         ParseCase{"hyphenMoved", "6F9619F-F8B86-D011-B42D-00C04FC964FF", false},
                                         ParseCase{"notHex", "6F9619FG-8B86-D011-B42D-00C04FC964FF", false},
                                         ParseCase{"short", "6F9619FF-8B86-D011-B42D-00C04FC964F", false},
                                         ParseCase{"spaces", " 6F9619FF-8B86-D011-B42D-00C04FC964FF", false},
                                         ParseCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
