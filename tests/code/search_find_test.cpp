#include "code/search/text_search.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The matches of `query` in `text` as "line:location+length" texts.
QStringList SearchFoundPlaces(const SearchOptions& options, const QString& text, int limit = 100)
{
    const auto pattern = TextSearch::makePattern(options);
    EXPECT_TRUE(pattern.has_value());
    const auto found = TextSearch::findMatches(text, *pattern, limit);
    EXPECT_TRUE(found.has_value());
    QStringList places;
    for (const SearchMatch& match : found.value_or(QList<SearchMatch>()))
        places.append(u"%1:%2+%3"_s.arg(match.line).arg(match.range.location).arg(match.range.length));
    return places;
}

struct SearchFindCase {
    const char* name;
    SearchOptions options;
    QString text;
    int limit;
    QStringList places;
};

class SearchFindTest : public testing::TestWithParam<SearchFindCase> {};

TEST_P(SearchFindTest, FindsWhatTheOptionsStandFor)
{
    const SearchFindCase& each = GetParam();
    EXPECT_EQ(SearchFoundPlaces(each.options, each.text, each.limit), each.places);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFindTest,
    testing::Values(
        SearchFindCase{"literal_dot", {.query = u"a.b"_s}, u"a.b axb"_s, 100, {u"1:0+3"_s}},
        SearchFindCase{"regex_dot", {.query = u"a.b"_s, .regex = true}, u"a.b axb"_s, 100, {u"1:0+3"_s, u"1:4+3"_s}},
        SearchFindCase{"whole_word_alternatives",
                       {.query = u"foo|bar"_s, .wholeWord = true, .regex = true},
                       u"a bar barn"_s,
                       100,
                       {u"1:2+3"_s}},
        SearchFindCase{"case_folded", {.query = u"Foo"_s}, u"foo FOO"_s, 100, {u"1:0+3"_s, u"1:4+3"_s}},
        SearchFindCase{"case_kept", {.query = u"Foo"_s, .matchCase = true}, u"foo Foo"_s, 100, {u"1:4+3"_s}},
        SearchFindCase{"empty_matches_skipped", {.query = u"^"_s, .regex = true}, u"a\nb"_s, 100, {}},
        // Anchors and lookarounds see one line, never its neighbours.
        SearchFindCase{"anchors_per_line", {.query = u"^b$"_s, .regex = true}, u"a\nb\nbb"_s, 100, {u"2:0+1"_s}},
        SearchFindCase{
            "lookahead_stops_at_line_end", {.query = u"a(?!\\s)"_s, .regex = true}, u"a\na b"_s, 100, {u"1:0+1"_s}},
        // Lines end at line feeds alone, as replacing and the editor count them.
        SearchFindCase{"carriage_return_in_line",
                       {.query = u"x"_s},
                       u"a\rx\nx\u2028x"_s,
                       100,
                       {u"1:2+1"_s, u"2:0+1"_s, u"2:2+1"_s}},
        SearchFindCase{
            "limit_stops_within_a_line", {.query = u"o"_s}, u"ooooo\no"_s, 3, {u"1:0+1"_s, u"1:1+1"_s, u"1:2+1"_s}},
        SearchFindCase{"final_empty_line", {.query = u"z"_s}, u"z\n"_s, 100, {u"1:0+1"_s}}),
    [](const testing::TestParamInfo<SearchFindCase>& info) { return info.param.name; });

TEST(SearchFindListsWhatReplaceChanges, EveryListedMatchIsReplacedAloneAtItsPlace)
{
    // Lone carriage returns and separators must not shift lines between the
    // two, or a row's replace would change another match.
    const QString text = u"ab\rab\nab\u2028ab\r\nab"_s;
    const SearchOptions options{.query = u"ab"_s};
    const auto pattern = TextSearch::makePattern(options);
    ASSERT_TRUE(pattern.has_value());
    const QStringList places = SearchFoundPlaces(options, text);
    ASSERT_EQ(places.size(), 5);
    const auto found = TextSearch::findMatches(text, *pattern, 100);
    ASSERT_TRUE(found.has_value());
    for (qsizetype index = 0; index < found->size(); ++index) {
        const auto replaced = TextSearch::replaceMatches(text, *pattern, u"XY"_s, found->at(index));
        ASSERT_TRUE(replaced.has_value());
        EXPECT_EQ(replaced->count, 1);
        QStringList left = places;
        left.removeAt(index);
        EXPECT_EQ(SearchFoundPlaces(options, replaced->text), left) << places[index].toStdString();
    }
}

TEST(SearchFindListsWhatReplaceChanges, ABacktrackingPatternStopsWithItsFailure)
{
    const auto pattern = TextSearch::makePattern({.query = u"(a+)+$"_s, .regex = true});
    ASSERT_TRUE(pattern.has_value());
    const auto found = TextSearch::findMatches(u"ok\n"_s + QString(40, u'a') + u'b', *pattern, 100);
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error(), TextSearch::Failure::tooSlow);
}

struct SearchPreviewCase {
    const char* name;
    QString line;
    TextRange range;
    QString preview;
    qsizetype location;
};

class SearchPreviewTest : public testing::TestWithParam<SearchPreviewCase> {};

TEST_P(SearchPreviewTest, ShowsTheMatchWithinItsLine)
{
    const SearchPreviewCase& each = GetParam();
    const TextSearch::Preview preview = TextSearch::matchPreview(each.line, each.range);
    EXPECT_EQ(preview.text, each.preview);
    EXPECT_EQ(preview.range, (TextRange{each.location, each.range.length}));
}

const QString searchLongLine = u"    "_s + QString(96, u'a') + u"MATCH"_s + QString(200, u'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchPreviewTest,
    testing::Values(
        SearchPreviewCase{"cut_both_ends",
                          searchLongLine,
                          {100, 5},
                          u"…"_s + QString(40, u'a') + u"MATCH"_s + QString(120, u'b') + u"…"_s,
                          41},
        SearchPreviewCase{"indentation_dropped", u"        int x;"_s, {10, 1}, u"int x;"_s, 2},
        SearchPreviewCase{"tab_and_no_break_space", u"\t\u00a0x"_s, {2, 1}, u"x"_s, 0},
        SearchPreviewCase{"match_in_indentation", u"    "_s, {1, 2}, u"   "_s, 0},
        SearchPreviewCase{"exactly_forty_before", QString(40, u'a') + u"M"_s, {40, 1}, QString(40, u'a') + u"M"_s, 40},
        SearchPreviewCase{
            "exactly_one_twenty_after", u"M"_s + QString(120, u'b'), {0, 1}, u"M"_s + QString(120, u'b'), 0}),
    [](const testing::TestParamInfo<SearchPreviewCase>& info) { return info.param.name; });

struct SearchGlobCase {
    const char* glob;
    QStringList takes;
    QStringList leaves;
};

TEST(SearchGlobTest, GlobsTakeThePathsTheyName)
{
    const QList<SearchGlobCase> cases{
        {"src", {u"src"_s, u"src/a.ts"_s, u"lib/src/b.ts"_s}, {u"srcs/a.ts"_s, u"lib/mysrc/b.ts"_s}},
        {"src/", {u"src"_s, u"src/a.ts"_s, u"lib/src/b.ts"_s}, {u"srcs/a.ts"_s}},
        {"/src", {u"src/a.ts"_s}, {u"lib/src/b.ts"_s}},
        {"src/lib", {u"src/lib/x.c"_s}, {u"a/src/lib/x.c"_s}},
        {"*.ts", {u"a.ts"_s, u"web/b.ts"_s, u"x.ts/c.js"_s}, {u"a.tsx"_s}},
        {"docs/**/*.md", {u"docs/a.md"_s, u"docs/x/y/a.md"_s}, {u"web/docs/a.md"_s}},
        {"a?c", {u"abc"_s}, {u"a/c"_s, u"ac"_s}},
        {"[!a]x", {u"bx"_s}, {u"ax"_s}},
        {"x[.]y", {u"x.y"_s}, {u"xzy"_s}},
        {"\\*", {u"*"_s}, {u"a"_s}},
        {"a+(b)", {u"a+(b)"_s}, {u"aab"_s}},
        {" *.c ", {u"m.c"_s}, {u"m.cc"_s}},
        {"Makefile", {u"Makefile"_s}, {u"makefile"_s}},
    };
    for (const SearchGlobCase& each : cases) {
        SCOPED_TRACE(each.glob);
        const auto pattern = TextSearch::globToRegex(QString::fromUtf8(each.glob));
        ASSERT_TRUE(pattern.has_value());
        for (const QString& path : each.takes)
            EXPECT_TRUE(TextSearch::anyMatches({*pattern}, path)) << path.toStdString();
        for (const QString& path : each.leaves)
            EXPECT_FALSE(TextSearch::anyMatches({*pattern}, path)) << path.toStdString();
    }
}

TEST(SearchGlobTest, UnusableGlobsAreDroppedFromTheList)
{
    EXPECT_TRUE(TextSearch::compileGlobs(u" , \t,"_s).empty());
    EXPECT_TRUE(TextSearch::compileGlobs(u"[z-a]"_s).empty());
    EXPECT_EQ(TextSearch::compileGlobs(u"[z-a],*.c,,src/"_s).size(), 2);
}

} // namespace
