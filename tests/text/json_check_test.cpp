/*
 * Checks that JSON text is reported as clean or with one error at the right place, with comments
 * either refused or allowed. Where comments are allowed, a comma before a closing bracket passes
 * too. JsonCheck::blankComments, which overwrites comments and such commas with blanks, is tested
 * by itself. It can change the number of UTF-16 units, while the columns from JsonCheck::check
 * must fit the text as it was passed in.
 */
#include "text/json_check.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using JsonCheck::Comments;

// Lines and columns count from 1, and a column counts UTF-16 units.
struct PositionCase {
    std::string name;
    QString text;
    // Chooses between strict JSON and JSON that may hold comments and trailing commas.
    JsonCheck::Comments comments;
    // Where the one issue is expected; nothing for clean text.
    std::optional<std::pair<int, int>> at;
};

class JsonCheckPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(JsonCheckPosition, ReportsTheFirstErrorAtItsLineAndUtf16Column)
{
    const PositionCase& row = GetParam();
    const QList<SyntaxIssue> issues = JsonCheck::check(row.text, row.comments);
    if (!row.at) {
        // value(0) gives a default issue for an empty list, where issues[0] would be out of range.
        EXPECT_TRUE(issues.isEmpty()) << issues.value(0).message.toStdString();
        return;
    }
    // The indexing below needs an issue to be there, so a wrong count ends the test.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].line, row.at->first);
    EXPECT_EQ(issues[0].column, row.at->second);
    EXPECT_EQ(issues[0].severity, SyntaxIssue::Severity::error);
    EXPECT_FALSE(issues[0].message.isEmpty());
    // The issue marks a point, not a range.
    EXPECT_EQ(issues[0].endLine, std::nullopt);
    EXPECT_EQ(issues[0].endColumn, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonCheckPosition,
    testing::Values(
        PositionCase{"EmptyObject", "{}", Comments::refused, std::nullopt},
        PositionCase{"ArrayOfTwoNumbers", "[1, 2]", Comments::refused, std::nullopt},
        PositionCase{"LoneNumber", "-1.5e3", Comments::refused, std::nullopt},
        PositionCase{"LoneText", "\"text\"", Comments::refused, std::nullopt},
        PositionCase{"LoneNull", " null\n", Comments::refused, std::nullopt},
        PositionCase{"EmptyText", "", Comments::refused, std::nullopt},
        PositionCase{"OnlyWhiteSpace", " \r\n\t", Comments::refused, std::nullopt},
        PositionCase{"TrailingCommaInPlainJson", "{\"a\": 1,}", Comments::refused, std::pair{1, 9}},
        PositionCase{"TrailingCommaWhereCommentsAreAllowed", "{\"a\": 1,}", Comments::allowed, std::nullopt},
        PositionCase{"TrailingCommaBeforeALineBreak", "[1,\n]", Comments::allowed, std::nullopt},
        PositionCase{"OnlyALineComment", "// nothing here", Comments::allowed, std::nullopt},
        PositionCase{"SlashesInsideAString", "{\"url\": \"http://example.com\"}", Comments::allowed, std::nullopt},
        PositionCase{"EscapedQuoteKeepsTheStringOpen", "[\"a\\\"// b\", 1]", Comments::allowed, std::nullopt},
        PositionCase{"LineCommentInPlainJson", "// note\n{}", Comments::refused, std::pair{1, 1}},
        PositionCase{"MissingCommaOnTheThirdLine", "{\n  \"a\": 1\n  \"b\": 2\n}", Comments::refused, std::pair{3, 3}},
        PositionCase{"ErrorAfterATwoLineBlockComment", "/* one\n two */\n{\"a\" 1}", Comments::allowed,
                     std::pair{3, 6}},
        PositionCase{"CrLfLines", "{\r\n  \"a\": 1,\r\n  x\r\n}", Comments::refused, std::pair{3, 3}},
        PositionCase{"LineCommentEndsAtCrLf", "// note\r\n{\"a\" 1}", Comments::allowed, std::pair{2, 6}},
        PositionCase{"BlockCommentKeepsCrLf", "/* one\r\ntwo */\r\n{\"a\" 1}", Comments::allowed, std::pair{3, 6}},
        PositionCase{"AstralCharacterCountsTwoUnits", "{\"e\": \"\U0001F600\", x}", Comments::refused,
                     std::pair{1, 13}},
        PositionCase{"AstralCharactersInABlankedComment", "/* \U0001F600\U0001F44D\U0001F3FD */ x", Comments::allowed,
                     std::pair{1, 14}},
        PositionCase{"CombiningMarkInALineComment", "// e\u0301\n[1 2]", Comments::allowed, std::pair{2, 4}},
        PositionCase{"CommaThenCommentThenBracketStaysAComma", "[1, /* c */ ]", Comments::allowed, std::pair{1, 13}},
        PositionCase{"UnclosedBlockCommentAfterAValue", "{} /* never closed", Comments::allowed, std::nullopt},
        PositionCase{"UnclosedBlockCommentInsideAnArray", "[1, /* open", Comments::allowed, std::pair{1, 12}},
        PositionCase{"UnterminatedString", "[\"abc", Comments::refused, std::pair{1, 2}},
        PositionCase{"ControlCharacterInString", "[\"a\tb\"]", Comments::refused, std::pair{1, 4}},
        PositionCase{"BadEscape", "[\"a\\x\"]", Comments::refused, std::pair{1, 4}},
        PositionCase{"LeadingZero", "[01]", Comments::refused, std::pair{1, 2}},
        PositionCase{"MisspeltLiteral", "[tru]", Comments::refused, std::pair{1, 2}},
        PositionCase{"TwoTopLevelValues", "{} {}", Comments::refused, std::pair{1, 4}},
        PositionCase{"MissingColon", "{\"a\" 1}", Comments::refused, std::pair{1, 6}},
        PositionCase{"UnquotedKey", "{a: 1}", Comments::refused, std::pair{1, 2}},
        PositionCase{"UnclosedObjectAtTheEnd", "{\"a\": [1]\n", Comments::refused, std::pair{2, 1}},
        PositionCase{"SingleQuotes", "['a']", Comments::refused, std::pair{1, 2}}),
    CaseName());

TEST(JsonCheck, DeepNestingIsReportedWithoutExhaustingTheStack)
{
    // Nothing closes these brackets, so the error belongs at the end of the text, 200,000 + 1. A
    // parser that gave up at some depth would report a smaller column.
    const QString text = QString(200000, u'[');
    const QList<SyntaxIssue> issues = JsonCheck::check(text, JsonCheck::Comments::refused);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].column, 200001);
}

struct BlankCase {
    std::string name;
    QString text;
    QString blanked;
};

class JsonCommentBlanking : public testing::TestWithParam<BlankCase> {};

TEST_P(JsonCommentBlanking, ReplacesCommentsAndTrailingCommasByOneBlankPerCharacter)
{
    EXPECT_EQ(JsonCheck::blankComments(GetParam().text), GetParam().blanked);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonCommentBlanking,
                         testing::Values(BlankCase{"BlockCommentInline", "[1, /* x */ 2]", "[1,         2]"},
                                         BlankCase{"LineCommentKeepsItsLineFeed", "1 // x\n", "1     \n"},
                                         BlankCase{"TrailingCommaBeforeBrace", "{\"a\": 1, }", "{\"a\": 1  }"},
                                         BlankCase{"CommaBeforeAValueStays", "[1, 2]", "[1, 2]"},
                                         BlankCase{"CommaAtTheEndStays", "[1,", "[1,"},
                                         BlankCase{"EmojiWithSkinToneIsOneBlank", "// \U0001F44D\U0001F3FD\r\n1",
                                                   "    \r\n1"},
                                         BlankCase{"BlockCommentKeepsLineFeeds", "/* a\nb */", "    \n    "},
                                         BlankCase{"CommentMarkersInStringsStay", "\"// /* */\"", "\"// /* */\""},
                                         BlankCase{"UnclosedBlockCommentGetsClosingBlanks", "/* open", "         "},
                                         BlankCase{"LoneSlashStays", "1 / 2", "1 / 2"}),
                         CaseName());

} // namespace
