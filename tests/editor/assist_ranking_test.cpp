/*
 * Checks how completion items are scored against what has been typed, filtered and put in order,
 * and where the typed word begins. Single scores and word starts are tested in tables; the later
 * tests build whole lists, turn them into keys once and rank those keys for one or more prefixes.
 * Results are positions in the original list, so the expected values are indexes and not labels.
 */
#include "lsp/completion_ranking.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using namespace CompletionRanking;

struct AssistScoreCase {
    std::string name;
    QString query;
    QString candidate;
    // Nothing means that the candidate does not match and is hidden. A negative score is still a
    // match: "x" in "max" gives -1.
    std::optional<int> score;
};

class AssistScoreTable : public testing::TestWithParam<AssistScoreCase> {};

// What rankCompletions uses: the word-start pass, then the plain pass.
TEST_P(AssistScoreTable, ScoresAsTheUserExpects)
{
    const AssistScoreCase& row = GetParam();
    std::optional<int> score = completionScore(row.query, row.candidate, Landing::wordStarts);
    // The plain pass runs only when the word-start pass finds no match at all, so a low score from
    // the first pass is kept. In "Xab_a" the last letter is the only "a" that begins a word and no
    // "b" follows it, so the plain pass scores the "ab" inside.
    if (!score)
        score = completionScore(row.query, row.candidate, Landing::anywhere);
    EXPECT_EQ(score, row.score);
}

// The rows fix the relations as well as the numbers: for "len", the prefix of "length" gets 17 and
// the end of "strlen" only 6. The long candidate shows the cap, as 41 units cost no more than 3
// points.
INSTANTIATE_TEST_SUITE_P(Table, AssistScoreTable,
                         testing::Values(AssistScoreCase{"AdjacentRun", u"gs"_s, u"gsub"_s, 13},
                                         AssistScoreCase{"CamelWordStart", u"gs"_s, u"getString"_s, 12},
                                         AssistScoreCase{"WordStartAfterOneUnit", u"ts"_s, u"toString"_s, 13},
                                         AssistScoreCase{"InsideTheWord", u"len"_s, u"strlen"_s, 6},
                                         AssistScoreCase{"Prefix", u"len"_s, u"length"_s, 17},
                                         AssistScoreCase{"Exact", u"map"_s, u"map"_s, 21},
                                         AssistScoreCase{"CaseDiffersAtStart", u"M"_s, u"map"_s, 8},
                                         AssistScoreCase{"UpperCaseBreaksOnlyTheAdjacentMatch", u"aB"_s, u"ab"_s, 16},
                                         AssistScoreCase{"SkippedUnitsCost", u"x"_s, u"max"_s, -1},
                                         AssistScoreCase{"WordStartPassFailsPlainPassDecides", u"ab"_s, u"Xab_a"_s, 4},
                                         AssistScoreCase{"LengthPenaltyIsCapped", u"a"_s, u"a"_s + QString(40, u'z'),
                                                         9 - 3},
                                         AssistScoreCase{"OutOfOrderDoesNotMatch", u"ba"_s, u"ab"_s, std::nullopt},
                                         AssistScoreCase{"MissingUnitDoesNotMatch", u"aq"_s, u"abc"_s, std::nullopt}),
                         CaseName());

// Offsets count UTF-16 units. The emoji takes two of them, so in its row the "b" is at 3 and the
// caret behind it at 4.
struct AssistWordStartCase {
    std::string name;
    QString text;
    qsizetype caret;
    Hyphens hyphens;
    qsizetype start;
};

class AssistWordStartTable : public testing::TestWithParam<AssistWordStartCase> {};

TEST_P(AssistWordStartTable, FindsTheStartOfTheWordAtTheCaret)
{
    const AssistWordStartCase& row = GetParam();
    EXPECT_EQ(wordStart(row.caret, row.text, row.hyphens), row.start);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssistWordStartTable,
    testing::Values(AssistWordStartCase{"AtTheVeryBeginning", u"abc"_s, 3, Hyphens::split, 0},
                    AssistWordStartCase{"CaretPastTheEndIsTheEnd", u"x.abc"_s, 99, Hyphens::split, 2},
                    AssistWordStartCase{"HyphenEndsAWord", u"a-b"_s, 3, Hyphens::split, 2},
                    AssistWordStartCase{"HyphenJoinsAWord", u"a-b"_s, 3, Hyphens::join, 0},
                    AssistWordStartCase{"DollarAndUnderscoreJoin", u" $a_b"_s, 5, Hyphens::split, 1},
                    AssistWordStartCase{"AccentedLettersAndMarksJoin", u" cafe\u0301"_s, 6, Hyphens::split, 1},
                    AssistWordStartCase{"EmojiIsNoLetter", u"a😀b"_s, 4, Hyphens::split, 3}),
    CaseName());

CompletionItem assistItem(const QString& label, std::optional<QString> sortText = std::nullopt,
                          std::optional<QString> filterText = std::nullopt)
{
    CompletionItem item;
    item.label = label;
    item.sortText = std::move(sortText);
    item.filterText = std::move(filterText);
    return item;
}

TEST(AssistRanking, BestMatchFirstAndHidesWhatDoesNotMatch)
{
    const QList<CompletionItem> items{assistItem(u"getString"_s), assistItem(u"g"_s), assistItem(u"gsub"_s),
                                      assistItem(u"push"_s), assistItem(u"label"_s, {}, u"gsx"_s)};
    // "g" is shorter than the prefix; "push" lacks the letters; the filter
    // text, not the label, is what matches.
    EXPECT_EQ(rankCompletions(Keys::of(items), u"gs").order, (QList<qsizetype>{2, 4, 0}));
}

// A server's list of every name in scope can run to a hundred thousand: only
// the best are put in order and shown, and a prefix that grows looks only
// among the matches of the shorter one, yet gives what ranking the whole
// list from scratch gives.
TEST(AssistRanking, AGrowingPrefixNarrowsTheLastMatchesAndOrdersABoundedHead)
{
    QList<CompletionItem> items;
    const QStringList stems{u"read"_s, u"render"_s, u"request"_s, u"value"_s, u"result"_s};
    // Four of the five stems contain an "r", so about 2.4 times rankedHead items match the first
    // prefix, enough to overflow the ordered head. The number at the end keeps the labels
    // distinct.
    for (qsizetype index = 0; index < 3 * rankedHead; ++index)
        items.append(assistItem(stems[index % stems.size()] + u"Value"_s + QString::number(index)));
    // The best match of the whole prefix comes last in the list.
    items.append(assistItem(u"reqVal"_s));

    const Keys keys = Keys::of(items);
    const Ranking first = rankCompletions(keys, u"r");
    ASSERT_GT(first.matches.size(), rankedHead);
    // The matches are complete and stay in list order, while the order is sorted by rank and cut
    // at rankedHead.
    EXPECT_TRUE(std::ranges::is_sorted(first.matches));
    EXPECT_EQ(first.order.size(), rankedHead);

    Ranking last = first;
    for (const QStringView prefix : {u"re", u"req", u"reqV", u"reqVal"}) {
        // The matches are passed on, not the order: the order is cut off and could lack an item
        // that leads for a longer prefix. This works only because each prefix extends the one
        // before, so that it cannot match anything the shorter one missed.
        const Ranking narrowed = rankCompletions(keys, prefix, &last.matches);
        const Ranking whole = rankCompletions(keys, prefix);
        EXPECT_EQ(narrowed.matches, whole.matches) << prefix.toString().toStdString();
        EXPECT_EQ(narrowed.order, whole.order) << prefix.toString().toStdString();
        // Each round narrows the result of the round before, so a match lost once would show up in
        // all later comparisons where it still belongs.
        last = narrowed;
    }
    ASSERT_FALSE(last.order.isEmpty());
    EXPECT_EQ(last.order.first(), items.size() - 1);
}

TEST(AssistRanking, TiesGoBySortTextThenListPosition)
{
    // Sort texts compare by scalar value: U+FF21 comes before an emoji even
    // though its UTF-16 unit is larger than the emoji's surrogates.
    const QList<CompletionItem> items{assistItem(u"b"_s, u"2"_s), assistItem(u"c"_s, u"😀"_s),
                                      assistItem(u"d"_s, u"\uFF21"_s), assistItem(u"a"_s, u"2"_s),
                                      assistItem(u"e"_s, u"1"_s)};
    // An empty query gives no item an advantage, so only the tie rules act. Items 0 and 3 share
    // the sort text "2" and keep their list order, although the label "b" would come after "a".
    EXPECT_EQ(rankCompletions(Keys::of(items), u"").order, (QList<qsizetype>{4, 0, 3, 2, 1}));
}

} // namespace
