#include "code/search/go_to_line.h"
#include "code/search/quick_open.h"
#include "code/search/search_row.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList quickOpenScan{u"README.md"_s,
                                u"src/app/main_window.cpp"_s,
                                u"src/app/main.cpp"_s,
                                u"src/editor/view.cpp"_s,
                                u"src/editor/viewer.cpp"_s,
                                u"tests/view_test.cpp"_s,
                                u"docs/overview.md"_s,
                                u"two/x.h"_s,
                                u"one/x.h"_s};

struct QuickOpenRankCase {
    const char* name;
    QString query;
    QStringList rows;
};

class QuickOpenRankTest : public testing::TestWithParam<QuickOpenRankCase> {};

TEST_P(QuickOpenRankTest, ListsMatchingFilesBestFirst)
{
    const QuickOpenRankCase& each = GetParam();
    EXPECT_EQ(QuickOpen::fileMatches(each.query, {.scanned = quickOpenScan}), each.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickOpenRankTest,
    testing::Values(
        // The file name beats a match spread over folders; the shorter path
        // wins among equals.
        QuickOpenRankCase{"name_first", u"main"_s, {u"src/app/main.cpp"_s, u"src/app/main_window.cpp"_s}},
        QuickOpenRankCase{
            "shorter_of_equals",
            u"view"_s,
            {u"src/editor/view.cpp"_s, u"tests/view_test.cpp"_s, u"src/editor/viewer.cpp"_s, u"docs/overview.md"_s}},
        QuickOpenRankCase{"equals_in_path_order", u"x.h"_s, {u"one/x.h"_s, u"two/x.h"_s}},
        QuickOpenRankCase{"across_folders", u"edview"_s, {u"src/editor/view.cpp"_s, u"src/editor/viewer.cpp"_s}},
        QuickOpenRankCase{"case_and_blanks_ignored", u" MAIN W "_s, {u"src/app/main_window.cpp"_s}},
        QuickOpenRankCase{"out_of_order_fails", u"niam"_s, {}}),
    [](const testing::TestParamInfo<QuickOpenRankCase>& info) { return info.param.name; });

TEST(QuickOpenTest, ABlankQueryListsTabsThenChangedFilesThenTheRestOnce)
{
    QStringList many;
    for (int index = 0; index < 100; ++index)
        many.append(u"f%1"_s.arg(index));
    const QuickOpen::Files files{
        .scanned = QStringList{u"a"_s, u"b"_s} + many, .tabs = {u"b"_s}, .changed = {u"gone"_s, u"b"_s}};
    const QStringList rows = QuickOpen::fileMatches(u" \t"_s, files);
    ASSERT_EQ(rows.size(), QuickOpen::rowLimit);
    EXPECT_EQ(rows.mid(0, 4), (QStringList{u"b"_s, u"gone"_s, u"a"_s, u"f0"_s}));

    // More than sixty matches: the best sixty.
    EXPECT_EQ(QuickOpen::fileMatches(u"f"_s, files).size(), QuickOpen::rowLimit);
}

TEST(QuickOpenTest, EmptyListsSayWhy)
{
    const QList<SymbolOutline::Symbol> outline{{u"parse"_s, SyntaxKind::function, 3, {4, 5}},
                                               {u"Parser"_s, SyntaxKind::type, 9, {6, 6}},
                                               {u"render"_s, SyntaxKind::function, 12, {4, 6}}};
    QuickOpen noScan({}, {});
    EXPECT_EQ(noScan.emptyText(), u"Reading the checkout…"_s);
    noScan.setQuery(u"@"_s);
    EXPECT_EQ(noScan.emptyText(), u"Open a file to list what it declares."_s);

    int asked = 0;
    QuickOpen bare({.scanned = QStringList{}}, [&] {
        ++asked;
        return std::optional(QList<SymbolOutline::Symbol>());
    });
    bare.setQuery(u"zz"_s);
    EXPECT_EQ(bare.emptyText(), u"No file matches."_s);
    bare.setQuery(u"@"_s);
    EXPECT_EQ(bare.emptyText(), u"Nothing declared here that Tavrin can see."_s);

    QuickOpen declared({.scanned = QStringList{}}, [&] {
        ++asked;
        return std::optional(outline);
    });
    declared.setQuery(u"@ "_s);
    EXPECT_EQ(declared.symbolRows(), outline);
    declared.setQuery(u"@rnd"_s);
    ASSERT_EQ(declared.symbolRows().size(), 1);
    EXPECT_EQ(declared.symbolRows()[0].name, u"render"_s);
    declared.setQuery(u"@zzz"_s);
    EXPECT_EQ(declared.emptyText(), u"No symbol matches."_s);
    // The outline is read once per showing.
    EXPECT_EQ(asked, 2);
}

// A server's outline past its bound says how many declarations it left out,
// under the symbol rows and only there.
TEST(QuickOpenTest, AServersBoundedOutlineSaysHowManyMoreThereWere)
{
    QuickOpen open({.scanned = QStringList{u"a.css"_s}}, [] { return std::optional(QList<SymbolOutline::Symbol>()); });
    open.setQuery(u"@"_s);
    open.replaceOutline({{{u".box"_s, SyntaxKind::type, 1, {0, 4}}, {u".bar"_s, SyntaxKind::type, 2, {0, 4}}}, 12});
    EXPECT_EQ(open.rowCount(), 2);
    EXPECT_EQ(open.moreSymbols(), 12);
    open.setQuery(u"@bo"_s);
    EXPECT_EQ(open.rowCount(), 1);
    EXPECT_EQ(open.moreSymbols(), 12);
    open.setQuery(u"a"_s);
    EXPECT_EQ(open.moreSymbols(), 0);
    open.setQuery(u"@"_s);
    open.replaceOutline({{{u".box"_s, SyntaxKind::type, 1, {0, 4}}}, 0});
    EXPECT_EQ(open.moreSymbols(), 0);
}

TEST(QuickOpenTest, ArrowsStopAtTheEndsAndTypingGoesBackToTheFirstRow)
{
    QuickOpen open({.scanned = quickOpenScan}, {});
    open.setQuery(u"main"_s);
    open.selectPrevious();
    EXPECT_EQ(open.selected(), 0);
    open.selectNext();
    open.selectNext();
    EXPECT_EQ(open.selected(), 1);
    EXPECT_EQ(open.choice()->path, u"src/app/main_window.cpp"_s);
    open.setQuery(u"mai"_s);
    EXPECT_EQ(open.selected(), 0);
    open.setQuery(u"zzz"_s);
    open.selectNext();
    EXPECT_EQ(open.selected(), 0);
    EXPECT_FALSE(open.choice().has_value());
}

TEST(GoToLineTest, ReadsASignedNumberAndNothingElse)
{
    const QList<std::pair<QString, std::optional<qint64>>> cases{
        {u" 42 "_s, 42},
        {u"\t+7\u00a0"_s, 7},
        {u"0"_s, 0},
        {u"-3"_s, -3},
        {u"9223372036854775807"_s, std::numeric_limits<qint64>::max()},
        {u"9223372036854775808"_s, std::nullopt},
        {u"12:5"_s, std::nullopt},
        {u"7a"_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u"+"_s, std::nullopt},
        {u"1 2"_s, std::nullopt},
        {u"٣"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(GoToLine::typedLine(text), line) << text.toStdString();
    EXPECT_EQ(GoToLine::editorLine(std::numeric_limits<qint64>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(GoToLine::editorLine(-3), -3);
    EXPECT_EQ(GoToLine::prompt(0), u"Go to line"_s);
    EXPECT_EQ(GoToLine::prompt(120), u"Go to line (1–120)"_s);
}

TEST(SearchRowTest, FoldedFilesKeepTheirHeadingAndRowsKeepTheirIdentity)
{
    const SearchMatch first{.line = 2, .range = {4, 3}, .preview = u"abc"_s};
    const SearchMatch second{.line = 2, .range = {9, 3}, .preview = u"abc"_s};
    const QList<SearchFileResult> results{{u"a.c"_s, {first, second}}, {u"b.c"_s, {first}}};

    EXPECT_TRUE(SearchRow::rows({}, {}).isEmpty());
    const QList<SearchRow> open = SearchRow::rows(results, {u"elsewhere"_s});
    ASSERT_EQ(open.size(), 5);
    QSet<SearchRow::ID> ids;
    for (const SearchRow& row : open)
        ids.insert(row.id());
    EXPECT_EQ(ids.size(), 5);
    EXPECT_EQ(open[2].id(), (SearchRow::ID{u"a.c"_s, u"2:9"_s}));

    const QList<SearchRow> folded = SearchRow::rows(results, {u"a.c"_s});
    ASSERT_EQ(folded.size(), 3);
    EXPECT_EQ(folded[0].kind, SearchRow::Kind::file);
    EXPECT_EQ(folded[1].id(), (SearchRow::ID{u"b.c"_s, std::nullopt}));

    // A longer match at the same place is the same row.
    SearchMatch longer = first;
    longer.range.length = 5;
    longer.preview = u"abcde"_s;
    EXPECT_EQ(SearchRow::rows({{u"b.c"_s, {longer}}}, {})[1].id(), folded[2].id());
}

} // namespace
