/*
 * Pins the arithmetic of fuzzy matching in three layers. fuzzyScore adds points for query
 * characters found in order in a candidate. fuzzyPathScore tries the whole path and the name after
 * the last slash, and returns a hundred times the better score less the path's length. fuzzyRank
 * sorts paths by that result and cuts the list at a limit. The grapheme tests show that positions
 * and lengths count whole characters, not UTF-16 units.
 */
#include "text/fuzzy_score.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct ScoreCase {
    std::string name;
    // One lowercase character per entry; the candidate may be in either case.
    QStringList query;
    QString candidate;
    qsizetype start;
    // Index of the name's first character. Rows that put it past the candidate's end, such as 9,
    // keep the name points out of the sum.
    qsizetype nameStart;
    // Empty when the query does not match, which is not the same as the 0 of an empty query.
    std::optional<int> score;
};

class FuzzyScoreTable : public testing::TestWithParam<ScoreCase> {};

TEST_P(FuzzyScoreTable, AddsThePointsOfEachGreedyMatch)
{
    const ScoreCase& row = GetParam();
    EXPECT_EQ(fuzzyScore(row.query, row.candidate, row.start, row.nameStart), row.score);
}

// A match earns 1 point, 5 more right after the previous match, 3 inside the name, 8 on the name's
// first character and 4 at a word start. In a/b with the name at 2, b earns 1 + 3 + 8 + 4 = 16.
// The very start of the candidate earns no word-start points, so F alone gives 1 + 3 + 8 = 12.
INSTANTIATE_TEST_SUITE_P(
    Table, FuzzyScoreTable,
    testing::Values(ScoreCase{"EmptyQueryScoresZero", {}, u"abc"_s, 0, 0, 0},
                    ScoreCase{"PlainMatchIsOnePoint", {u"a"_s}, u"xa"_s, 0, 5, 1},
                    ScoreCase{"RunEarnsFiveMore", {u"a"_s, u"b"_s}, u"xab"_s, 0, 9, 1 + 6},
                    ScoreCase{"InsideTheNameEarnsThree", {u"c"_s}, u"abc"_s, 0, 1, 4},
                    ScoreCase{"FirstOfTheNameEarnsEightMore", {u"b"_s}, u"a/b"_s, 0, 2, 1 + 3 + 8 + 4},
                    ScoreCase{"AfterSlash", {u"x"_s}, u"a/x"_s, 0, 9, 5},
                    ScoreCase{"AfterHyphen", {u"x"_s}, u"a-x"_s, 0, 9, 5},
                    ScoreCase{"AfterUnderscore", {u"x"_s}, u"a_x"_s, 0, 9, 5},
                    ScoreCase{"AfterDot", {u"x"_s}, u"a.x"_s, 0, 9, 5},
                    ScoreCase{"AfterSpace", {u"x"_s}, u"a x"_s, 0, 9, 5},
                    ScoreCase{"AfterOtherPunctuationIsNoWordStart", {u"x"_s}, u"a+x"_s, 0, 9, 1},
                    ScoreCase{"CamelHump", {u"b"_s}, u"aB"_s, 0, 9, 5},
                    ScoreCase{"UppercaseAfterUppercaseIsNoHump", {u"b"_s}, u"AB"_s, 0, 9, 1},
                    ScoreCase{"UppercaseAfterDigitIsNoHump", {u"b"_s}, u"1B"_s, 0, 9, 1},
                    ScoreCase{"CandidateCaseIsIgnored", {u"f"_s}, u"F"_s, 0, 0, 12},
                    // The a at 2 followed by the b would earn 17; greedy takes the first a.
                    ScoreCase{"FirstFitWithoutBacktracking", {u"a"_s, u"b"_s}, u"a_ab"_s, 0, 0, 12 + 4},
                    ScoreCase{"SearchBeginsAtStart", {u"a"_s}, u"a/a"_s, 2, 2, 16},
                    ScoreCase{"OutOfOrderDoesNotMatch", {u"b"_s, u"a"_s}, u"ab"_s, 0, 0, std::nullopt},
                    ScoreCase{"StartPastTheEndDoesNotMatch", {u"a"_s}, u"ab"_s, 5, 0, std::nullopt},
                    ScoreCase{"AccentedHumpAfterLowercase", {u"\u00e9"_s}, u"a\u00c9"_s, 0, 9, 5},
                    ScoreCase{"DecomposedCapitalIsAHump", {u"\u00e9"_s}, u"aE\u0301"_s, 0, 9, 5},
                    ScoreCase{"HumpAfterAccentedLowercase", {u"b"_s}, u"\u00e9B"_s, 0, 9, 5}),
    CaseName{});

struct PathCase {
    std::string name;
    QString query;
    QString path;
    std::optional<int> score;
};

class FuzzyPathScoreTable : public testing::TestWithParam<PathCase> {};

TEST_P(FuzzyPathScoreTable, ScoresTheBetterOfFoldersAndNameLessTheLength)
{
    const PathCase& row = GetParam();
    EXPECT_EQ(fuzzyPathScore(row.query, row.path), row.score);
}

// An ASCII path is read unit by unit, any other in grapheme clusters: one
// accented letter after the name must only cost its one character.
TEST_P(FuzzyPathScoreTable, ScoresAlikeWhenThePathIsNotAscii)
{
    const PathCase& row = GetParam();
    // A query without letters scores 0 whatever the path.
    const std::optional<int> expected = row.score && *row.score != 0 ? std::optional(*row.score - 1) : row.score;
    EXPECT_EQ(fuzzyPathScore(row.query, row.path + u"\u00e9"_s), expected);
}

// In src/FooBar.md, f at 4 earns 16 and b at 7 earns 1 + 3 + 4 = 8, so the result is 2400 - 13 =
// 2387. For ab in a/xab the whole path gives 1 + 4 = 5 and the name alone 4 + 9 = 13, so the name
// wins with 1300 - 5 = 1295.
INSTANTIATE_TEST_SUITE_P(
    Table, FuzzyPathScoreTable,
    testing::Values(PathCase{"NameWithoutFolders", u"ab"_s, u"ab"_s, 2098},
                    PathCase{"CapitalsAfterSlashAndHump", u"fb"_s, u"src/FooBar.md"_s, 2387},
                    PathCase{"InsideTheNameBeatsAcrossTheFolders", u"ab"_s, u"a/xab"_s, 1295},
                    PathCase{"AcrossTheFoldersWhenTheNameLacksALetter", u"sm"_s, u"src/main.cpp"_s, 1700 - 12},
                    PathCase{"LettersOutOfOrder", u"zz"_s, u"abc"_s, std::nullopt},
                    PathCase{"QueryIsLowercasedAndSpacesDropped", u"Foo Bar"_s, u"src/foo_bar.cpp"_s, 5985},
                    PathCase{"SameAsTheQueryWithoutSpaces", u"foobar"_s, u"src/foo_bar.cpp"_s, 5985},
                    PathCase{"EveryWhiteSpaceIsDropped", u"\tF\u00a0oo\nBar\u3000"_s, u"src/foo_bar.cpp"_s, 5985},
                    PathCase{"QueryOfOnlyWhiteSpaceScoresZero", u" \t\n"_s, u"src/main.cpp"_s, 0},
                    PathCase{"TrailingSlashLeavesAnEmptyName", u"x"_s, u"x/"_s, 98}),
    CaseName{});

// "\r\n" is one character, so the b lies at 2 and the path is three long.
TEST(FuzzyGraphemes, CarriageReturnLineFeedIsOneCharacter)
{
    EXPECT_EQ(fuzzyPathScore(u"ab"_s, u"a\r\nb"_s), 1600 - 3);
    EXPECT_EQ(fuzzyScore({u"a"_s, u"b"_s}, u"a\r\nb"_s, 0, 0), 12 + 4);
    EXPECT_EQ(fuzzyScore({u"a"_s, u"b"_s}, u"a\rb"_s, 0, 0), 12 + 4);
}

TEST(FuzzyGraphemes, CombiningMarksStayWithTheirLetter)
{
    // Six characters in seven UTF-16 units. The accented letter lies before the slash, so it earns
    // the bare point.
    const QString decomposed = u"cafe\u0301/x"_s;
    EXPECT_EQ(fuzzyPathScore(u"\u00e9"_s, decomposed), 100 - 6) << "precomposed query, decomposed path";
    EXPECT_EQ(fuzzyPathScore(u"E\u0301"_s, u"caf\u00e9/x"_s), 100 - 6) << "decomposed query, precomposed path";
    EXPECT_EQ(fuzzyPathScore(u"e"_s, decomposed), std::nullopt) << "the e with its accent is another character";
}

TEST(FuzzyGraphemes, EmojiSequencesAreOneCharacterEach)
{
    // The thumb and its skin tone are one character, so the path is four long: a earns 16 after
    // the slash and b earns 9.
    EXPECT_EQ(fuzzyPathScore(u"ab"_s, u"\U0001F44D\U0001F3FD/ab"_s), 2500 - 4);
    EXPECT_EQ(fuzzyPathScore(u"x"_s, u"\U0001F468\u200D\U0001F469\u200D\U0001F467x"_s), 400 - 2);
    // The four regional indicators pair up into two flags, so x is the third character and earns 1
    // + 3 inside the name.
    EXPECT_EQ(fuzzyPathScore(u"x"_s, u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7x"_s), 400 - 3);
    EXPECT_EQ(fuzzyPathScore(u"\U0001F44D\U0001F3FD"_s, u"a/\U0001F44D\U0001F3FD"_s), 1600 - 3);
    EXPECT_EQ(fuzzyPathScore(u"\U0001F44D"_s, u"\U0001F44D\U0001F3FD"_s), std::nullopt);
}

// The lowercase of a dotted capital I is two code points, still one character:
// the positions after it must not shift.
TEST(FuzzyGraphemes, LowercaseThatGrowsKeepsPositions)
{
    EXPECT_EQ(fuzzyPathScore(u"b"_s, u"\u0130/b"_s), 1600 - 3);
    EXPECT_EQ(fuzzyPathScore(u"\u0130a"_s, u"\u0130a"_s), 2100 - 2);
    // The path's first character lowercases to an i with a combining dot, which a plain i does not
    // match.
    EXPECT_EQ(fuzzyPathScore(u"ia"_s, u"\u0130a"_s), std::nullopt);
}

// A capital sigma at the end of a word lowercases to the final form, in the
// query and in the path alike.
TEST(FuzzyGraphemes, WholeWordsAreLowercased)
{
    // Lowercasing the path letter by letter would give the ordinary sigma and miss the final one
    // in the query.
    EXPECT_TRUE(fuzzyPathScore(u"\u03bf\u03c2"_s, u"\u039f\u0394\u039f\u03a3"_s));
    EXPECT_TRUE(fuzzyPathScore(u"\u039f\u03a3"_s, u"\u03bf\u03b4\u03bf\u03c2.txt"_s));
}

TEST(FuzzyRank, OrdersByScoreThenShorterThenCodePoints)
{
    const QStringList paths{u"misc/readme.md"_s, u"README"_s, u"src/main.cpp"_s, u"docs/mc.txt"_s};
    // The scores are 2500 - 11, 2400 - 12 and 200 - 14; README has no c and drops out.
    EXPECT_EQ(fuzzyRank(u"mc"_s, paths, 60), (QStringList{u"docs/mc.txt"_s, u"src/main.cpp"_s, u"misc/readme.md"_s}));

    // The length is already part of the score here: 2500 - 6 beats 2500 - 8.
    EXPECT_EQ(fuzzyRank(u"ab"_s, {u"x/ab.txt"_s, u"x/ab.t"_s}, 60), (QStringList{u"x/ab.t"_s, u"x/ab.txt"_s}));
    EXPECT_EQ(fuzzyRank(u"ab"_s, {u"b/ab"_s, u"a/ab"_s}, 60), (QStringList{u"a/ab"_s, u"b/ab"_s}));
    // U+FF41 comes before U+1F600 as code points, after it as UTF-16 units.
    EXPECT_EQ(fuzzyRank(u"ab"_s, {u"\U0001F600/ab"_s, u"\uFF41/ab"_s}, 60),
              (QStringList{u"\uFF41/ab"_s, u"\U0001F600/ab"_s}));
}

TEST(FuzzyRank, KeepsTheBestUpToTheLimit)
{
    QStringList paths;
    // Padding to three digits makes the paths equally long, so they tie in score, and creates them
    // in code point order. The tie-break must therefore return the first five.
    for (int i = 0; i < 100; ++i)
        paths.append(u"dir%1/file.txt"_s.arg(i, 3, 10, QChar(u'0')));
    const QStringList ranked = fuzzyRank(u"file"_s, paths, 5);
    EXPECT_EQ(ranked, paths.first(5));
    EXPECT_TRUE(fuzzyRank(u"file"_s, paths, 0).isEmpty());
    EXPECT_TRUE(fuzzyRank(u"zzz"_s, paths, 5).isEmpty());
}

TEST(FuzzyRank, BlankQueryKeepsTheGivenOrder)
{
    const QStringList paths{u"c"_s, u"a"_s, u"b"_s};
    // A blank query leaves the paths unsorted, yet the limit still cuts the list.
    EXPECT_EQ(fuzzyRank(u""_s, paths, 2), (QStringList{u"c"_s, u"a"_s}));
    EXPECT_EQ(fuzzyRank(u" \t\u3000"_s, paths, 60), paths);
    EXPECT_TRUE(fuzzyRank(u"  "_s, paths, 0).isEmpty());
    // A line feed is no blank: every path then scores 0 and they sort by name.
    EXPECT_EQ(fuzzyRank(u"\n"_s, paths, 60), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

} // namespace
