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
