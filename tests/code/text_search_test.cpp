#include "code/search/required_literal.h"
#include "code/search/text_search.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ReplaceCase {
    const char* name;
    SearchOptions options;
    QString text;
    QString replacement;
    QString expected;
    int count;
};

class TextSearchReplaceTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(TextSearchReplaceTest, ReplacesWhatTheOptionsFind)
{
    const ReplaceCase& each = GetParam();
    const auto pattern = TextSearch::makePattern(each.options);
    ASSERT_TRUE(pattern.has_value());
    const QString templateText = each.options.regex ? each.replacement : TextSearch::escapedTemplate(each.replacement);

    const auto replaced = TextSearch::replaceMatches(each.text, *pattern, templateText);

    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->text, each.expected);
    EXPECT_EQ(replaced->count, each.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSearchReplaceTest,
    testing::Values(
        ReplaceCase{"literal_dot", {.query = u"a.b"_s}, u"a.b axb"_s, u"X"_s, u"X axb"_s, 1},
        ReplaceCase{"regex_dot", {.query = u"a.b"_s, .regex = true}, u"a.b axb"_s, u"X"_s, u"X X"_s, 2},
        ReplaceCase{"whole_word",
                    {.query = u"id"_s, .wholeWord = true},
                    u"id id( valid ids"_s,
                    u"key"_s,
                    u"key key( valid ids"_s,
                    2},
        ReplaceCase{"whole_word_alternatives",
                    {.query = u"foo|bar"_s, .wholeWord = true, .regex = true},
                    u"a bar barn foo"_s,
                    u"x"_s,
                    u"a x barn x"_s,
                    2},
        ReplaceCase{"ignores_case", {.query = u"Foo"_s}, u"foo FOO Foo"_s, u"z"_s, u"z z z"_s, 3},
        ReplaceCase{
            "matches_case", {.query = u"Foo"_s, .matchCase = true}, u"foo FOO Foo"_s, u"z"_s, u"foo FOO z"_s, 1},
        ReplaceCase{"group_in_regex", {.query = u"(\\w+)@"_s, .regex = true}, u"me@"_s, u"<$1>"_s, u"<me>"_s, 1},
        ReplaceCase{"dollar_literal", {.query = u"me"_s}, u"me"_s, u"$1\\"_s, u"$1\\"_s, 1},
        ReplaceCase{"empty_matches_skipped", {.query = u"x*"_s, .regex = true}, u"axxb"_s, u"-"_s, u"a-b"_s, 1},
        ReplaceCase{"caret_alone", {.query = u"^"_s, .regex = true}, u"abc\ndef"_s, u"-"_s, u"abc\ndef"_s, 0},
        ReplaceCase{"lines_at_line_feed_only",
                    {.query = u"^b"_s, .regex = true},
                    u"a\rb\nb\r\n"_s,
                    u"B"_s,
                    u"a\rb\nB\r\n"_s,
                    1},
        ReplaceCase{"no_match_keeps_final_line_feed", {.query = u"q"_s}, u"abc\n"_s, u"z"_s, u"abc\n"_s, 0}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

struct FindCase {
    const char* name;
    SearchOptions options;
    QString text;
    int count;
};

class TextSearchFindTest : public testing::TestWithParam<FindCase> {};

// Lines without the text every match holds are passed over before the
// expression runs; the same expression in a group, which holds no sure text,
// runs on every line and is what the search must find.
TEST_P(TextSearchFindTest, FindsWhatTheExpressionFindsOnEveryLine)
{
    const FindCase& each = GetParam();
    SearchOptions everyLine = each.options;
    everyLine.query =
        each.options.regex ? u"(?:"_s + each.options.query + u')' : u"(?:\\Q"_s + each.options.query + u"\\E)"_s;
    everyLine.regex = true;
    const auto pattern = TextSearch::makePattern(each.options);
    const auto oracle = TextSearch::makePattern(everyLine);
    ASSERT_TRUE(pattern.has_value());
    ASSERT_TRUE(oracle.has_value());

    const auto found = TextSearch::findMatches(each.text, *pattern, 100);
    const auto expected = TextSearch::findMatches(each.text, *oracle, 100);

    ASSERT_TRUE(found.has_value());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(*found, *expected);
    EXPECT_EQ(found->size(), each.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSearchFindTest,
    testing::Values(
        FindCase{"line_numbers", {.query = u"needle"_s}, u"a\nb\nNEEDLE\nc\n\nneedle x needle"_s, 3},
        FindCase{"last_line_unended", {.query = u"needle"_s}, u"x\r\nneedle\r\nneedle"_s, 2},
        FindCase{"kelvin_sign_folds_to_k", {.query = u"k"_s}, u"x\n\u212Ay\nK"_s, 2},
        FindCase{"sharp_s_folds_to_ss", {.query = u"ss"_s}, u"stra\u00DFe\nSS\nno"_s, 2},
        FindCase{"ligature_folds_to_letters", {.query = u"ffi"_s}, u"o\uFB03ce\nFFI"_s, 2},
        FindCase{
            "matching_case_beside_other_letters", {.query = u"abc"_s, .matchCase = true}, u"xabc\nABC\n\u00E9abc"_s, 2},
        FindCase{"whole_word", {.query = u"id"_s, .wholeWord = true}, u"id\nvalid\n id "_s, 2},
        FindCase{"runs_around_a_class",
                 {.query = u"fn_[0-9]+777\\(value"_s, .regex = true},
                 u"fn_1777(value\nfn_777(value\nfn_1777 (value"_s,
                 1},
        FindCase{"optional_letter", {.query = u"colou?r"_s, .regex = true}, u"color\ncolour\ncolr"_s, 2},
        FindCase{"optional_emoji", {.query = u"a\U0001F600?bc"_s, .regex = true}, u"abc\na\U0001F600bc\nbc"_s, 2},
        FindCase{"repeated_letter", {.query = u"ab+c"_s, .regex = true}, u"abbbc\nac"_s, 1},
        FindCase{"inline_case_flag", {.query = u"(?i)ABC"_s, .matchCase = true, .regex = true}, u"abc\nxyz"_s, 1},
        FindCase{"inline_spacing_flag", {.query = u"(?x)a b"_s, .matchCase = true, .regex = true}, u"ab\na b"_s, 1},
        FindCase{"alternation", {.query = u"xy|zw"_s, .regex = true}, u"xy\nzw"_s, 2},
        FindCase{"hex_escape", {.query = u"\\x{41}BC"_s, .matchCase = true, .regex = true}, u"ABC\n41BC"_s, 1},
        FindCase{"class_then_text", {.query = u"\\d+ items"_s, .regex = true}, u"3 items\nitems"_s, 1}),
    [](const testing::TestParamInfo<FindCase>& info) { return info.param.name; });

TEST(TextSearchTest, TheSureTextIsTheLongestRunOutsideGroupsAndClasses)
{
    const struct {
        QString regex;
        QString expected;
    } cases[] = {
        {u"fn_[0-9]+777\\(value"_s, u"777(value"_s},
        {u"colou?r"_s, u"colo"_s},
        {u"x(abc)?yz"_s, u"yz"_s},
        {u"a{2}bcd"_s, u"bcd"_s},
        {u"a\U0001F600?bc"_s, u"bc"_s},
        {u"\\[\\]+"_s, u"[]"_s},
        {u"a|bc"_s, QString()},
        {u"(?i)abc"_s, QString()},
        {u"\\Qa.b\\E"_s, QString()},
        {u"\\x{41}BC"_s, QString()},
    };
    for (const auto& each : cases)
        EXPECT_EQ(requiredLiteral(each.regex), each.expected) << each.regex.toStdString();
}

TEST(TextSearchTest, ReplacesOnlyTheGivenMatch)
{
    const auto pattern = TextSearch::makePattern({.query = u"ab"_s});
    ASSERT_TRUE(pattern.has_value());
    const QString text = u"ab ab\nab ab ab"_s;

    const auto second = TextSearch::replaceMatches(text, *pattern, u"X"_s, SearchMatch{.line = 2, .range = {3, 2}});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->text, u"ab ab\nab X ab"_s);
    EXPECT_EQ(second->count, 1);

    // The match moved: nothing has that range any more.
    const auto gone = TextSearch::replaceMatches(text, *pattern, u"X"_s, SearchMatch{.line = 2, .range = {4, 2}});
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->count, 0);
    EXPECT_EQ(gone->text, text);
}

TEST(TextSearchTest, RefusesWhatDoesNotCompile)
{
    for (const SearchOptions& options :
         {SearchOptions{.query = u"(a"_s, .regex = true}, SearchOptions{.query = u"[z-a]"_s, .regex = true}}) {
        const auto pattern = TextSearch::makePattern(options);
        ASSERT_FALSE(pattern.has_value()) << options.query.toStdString();
        EXPECT_EQ(TextSearch::message(pattern.error()), u"That isn't a pattern the search can read."_s);
    }
    // Escaped, the same text is a fine literal.
    EXPECT_TRUE(TextSearch::makePattern({.query = u"(a"_s}).has_value());
}

TEST(TextSearchTest, AGroupThePatternLacksIsRefused)
{
    const auto pattern = TextSearch::makePattern({.query = u"a"_s, .regex = true});
    ASSERT_TRUE(pattern.has_value());
    const auto replaced = TextSearch::replaceMatches(u"a"_s, *pattern, u"$3"_s);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error(), TextSearch::Failure::badTemplate);
}

TEST(TextSearchTest, ABacktrackingPatternStopsAtTheStepLimit)
{
    const auto pattern = TextSearch::makePattern({.query = u"(a+)+$"_s, .regex = true});
    ASSERT_TRUE(pattern.has_value());
    const QString text = QString(40, u'a') + u'b';

    const auto replaced = TextSearch::replaceMatches(text, *pattern, u"x"_s);

    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error(), TextSearch::Failure::tooSlow);
}

} // namespace
