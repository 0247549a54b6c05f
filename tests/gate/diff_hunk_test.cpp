/*
 * Checks how the text of a unified diff becomes numbered hunks and how their lines become
 * side-by-side rows. DiffHunk::headerStarts yields the two start numbers, parse counts on from
 * there line by line, and missingLines compares the lines found with the counts the header
 * announced. DiffLine::splitRows takes lines that already have their numbers. Apart from the huge
 * input, the tests are tables of cases whose header or name is printed when a case fails.
 */
#include "gate/diff_hunk.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = DiffLine::Kind;

DiffLine context(qint64 id, const QString& text, qint64 oldNumber, qint64 newNumber)
{
    return {id, Kind::context, text, oldNumber, newNumber};
}
// An addition has no old number and a deletion no new one. The absent side is std::nullopt rather
// than 0, and the comparisons below tell the two apart.
DiffLine added(qint64 id, const QString& text, qint64 newNumber)
{
    return {id, Kind::addition, text, std::nullopt, newNumber};
}
DiffLine removed(qint64 id, const QString& text, qint64 oldNumber)
{
    return {id, Kind::deletion, text, oldNumber, std::nullopt};
}

} // namespace

TEST(DiffHunk, HeaderStartsTakeOnlyTheNumbersBeforeTheSection)
{
    struct Case {
        QString header;
        qint64 oldStart;
        qint64 newStart;
    };
    // Each side falls back to 1 by itself when its number is absent, not numeric or too large for
    // qint64: the overflowing old start gives 1 while the +2 beside it is still read. Numbers
    // after the second @@ belong to the section text, so -99 +98 must not replace 3 and 4.
    const QList<Case> cases = {
        {u"@@ -1,2 +1,2 @@"_s, 1, 1},
        {u"@@ -10,3 +12,4 @@ func main()"_s, 10, 12},
        {u"@@ -5 +7 @@"_s, 5, 7},
        {u"@@ -0,0 +1,3 @@"_s, 0, 1},
        {u"@@ @@"_s, 1, 1},
        {u"@@ -x +y @@"_s, 1, 1},
        {u"@@ -3,1 +4 @@ -99 +98"_s, 3, 4},
        {u"@@ -99999999999999999999999 +2 @@"_s, 1, 2},
        {u"@@"_s, 1, 1},
        {u"@"_s, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiffHunk::headerStarts(c.header), std::pair(c.oldStart, c.newStart)) << c.header.toStdString();
    }
}

TEST(DiffHunk, ParseNumbersLinesAcrossHunks)
{
    struct Case {
        const char* name;
        QString text;
        QList<DiffHunk> hunks;
    };
    // A context line advances both counters, a deletion just the old one and an addition just the
    // new one. In the second hunk "y" therefore takes 20 and 20 and "z" takes 21, while the ids
    // run on from 2 to 3 and 4. The lines before the first @@ belong to no hunk.
    const QList<Case> cases = {
        {"one hunk",
         u"@@ -1,2 +1,2 @@\n a\n-b\n+c"_s,
         {{0, u"@@ -1,2 +1,2 @@"_s, 1, 1, {context(0, u"a"_s, 1, 1), removed(1, u"b"_s, 2), added(2, u"c"_s, 2)}}}},
        {"two hunks continue the ids and restart the numbers",
         u"diff --git a/f b/f\nindex 1..2\n--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n-a\n+b\n x\n@@ -20,1 +20,2 @@ section\n y\n+z"_s,
         {{0, u"@@ -1,2 +1,2 @@"_s, 1, 1, {removed(0, u"a"_s, 1), added(1, u"b"_s, 1), context(2, u"x"_s, 2, 2)}},
          {1, u"@@ -20,1 +20,2 @@ section"_s, 20, 20, {context(3, u"y"_s, 20, 20), added(4, u"z"_s, 21)}}}},
        {"a no-newline marker leaves no trace",
         u"@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+a"_s,
         {{0, u"@@ -1 +1 @@"_s, 1, 1, {removed(0, u"a"_s, 1), added(1, u"a"_s, 1)}}}},
        {"an empty line is empty context, so a final line feed ends with one",
         u"@@ -4,2 +4,2 @@\n x\n\n"_s,
         {{0,
           u"@@ -4,2 +4,2 @@"_s,
           4,
           4,
           {context(0, u"x"_s, 4, 4), context(1, QString(), 5, 5), context(2, QString(), 6, 6)}}}},
        {"an unknown mark reads as context and a carriage return stays",
         u"@@ -1 +1 @@\n?odd\r\n+b\r"_s,
         {{0, u"@@ -1 +1 @@"_s, 1, 1, {context(0, u"odd\r"_s, 1, 1), added(1, u"b\r"_s, 2)}}}},
        {"no header gives nothing", u"diff --git a/f b/f\nBinary files a/f and b/f differ\n"_s, {}},
        {"empty text gives nothing", QString(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiffHunk::parse(c.text), c.hunks) << c.name;
    }
}

TEST(DiffHunk, MissingLinesCountWhatATruncatedHunkLacks)
{
    struct Case {
        const char* name;
        QString text;
        qint64 missing;
    };
    // The result is the larger shortfall of the two sides, never below zero, and not their sum. In
    // the second case the old side has 1 of 3 lines and lacks 2, the new side has 2 of 5 and lacks
    // 3, so the answer is 3.
    const QList<Case> cases = {
        {"whole", u"@@ -1,2 +1,2 @@\n a\n-b\n+c"_s, 0},
        {"cut after two of five new lines", u"@@ -1,3 +1,5 @@\n a\n+b"_s, 3},
        {"cut after the header", u"@@ -7,4 +7,4 @@"_s, 4},
        {"counts left out mean one line", u"@@ -1 +1 @@\n-a"_s, 1},
        {"more lines than announced is not missing", u"@@ -1,1 +1,1 @@\n a\n b\n"_s, 0},
    };
    for (const Case& c : cases) {
        const QList<DiffHunk> hunks = DiffHunk::parse(c.text);
        // The fatal assertion guards the index on the next line; it also ends the test, so later
        // cases don't run after a wrong hunk count.
        ASSERT_EQ(hunks.size(), 1) << c.name;
        EXPECT_EQ(hunks[0].missingLines(), c.missing) << c.name;
    }
}

TEST(DiffHunk, HugeInputIsReadWhole)
{
    // 50,000 added lines and one line of a megabyte: every line is read, in
    // one pass, with its number.
    QString text = u"@@ -0,0 +1,50001 @@\n"_s;
    for (int i = 0; i < 50'000; ++i)
        text += u"+line "_s + QString::number(i) + u'\n';
    const QString wide(1 << 20, u'x');
    // No line feed follows the wide line. One would add an empty context line and make the count
    // 50,002.
    text += u'+' + wide;
    const QList<DiffHunk> hunks = DiffHunk::parse(text);
    ASSERT_EQ(hunks.size(), 1);
    ASSERT_EQ(hunks[0].lines.size(), 50'001);
    // Ids start at 0 and new numbers at 1, so the line with id 49,999 is number 50,000.
    EXPECT_EQ(hunks[0].lines[49'999], added(49'999, u"line 49999"_s, 50'000));
    EXPECT_EQ(hunks[0].lines.last().text.size(), wide.size());
    EXPECT_EQ(hunks[0].lines.last().newNumber, 50'001);
    EXPECT_EQ(hunks[0].missingLines(), 0);
}

TEST(DiffLine, SplitRowsPairRemovalsWithTheAdditionsAfterThem)
{
    const DiffLine d1 = removed(0, u"d1"_s, 1);
    const DiffLine d2 = removed(1, u"d2"_s, 2);
    const DiffLine a1 = added(2, u"a1"_s, 1);
    const DiffLine c = context(3, u"c"_s, 3, 2);
    const DiffLine a2 = added(4, u"a2"_s, 3);
    const DiffLine d3 = removed(5, u"d3"_s, 4);
    using Row = DiffLine::SplitRow;
    struct Case {
        const char* name;
        QList<DiffLine> lines;
        QList<Row> rows;
    };
    // Pairing goes by position within a run of deletions and the additions directly after it: d1
    // meets a1, and d2 is left without a partner. A deletion after an addition opens a new run, so
    // a2 and d3 don't share a row.
    const QList<Case> cases = {
        {"deletion, deletion, addition", {d1, d2, a1}, {Row{d1, a1}, Row{d2, std::nullopt}}},
        {"addition then deletion are two runs", {a2, d3}, {Row{std::nullopt, a2}, Row{d3, std::nullopt}}},
        {"context stands on both sides", {c}, {Row{c, c}}},
        {"a run stops at context", {d1, c, a2}, {Row{d1, std::nullopt}, Row{c, c}, Row{std::nullopt, a2}}},
        {"no lines", {}, {}},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(DiffLine::splitRows(cs.lines), cs.rows) << cs.name;
    }
}
