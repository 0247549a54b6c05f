/*
 * Checks the two steps that turn patch text into a laid out diff. DiffBodyContent::of parses the
 * patch into the rows and runs of one layout, and DiffBodyGeometry gives those rows their places
 * in pixels. Rows and runs name lines by an index that starts at zero and counts on across hunks.
 * A geometry is built from a content and takes the same mode again, so the two must agree. Tab
 * expansion and wrapping are static functions, tested on plain strings.
 */
#include "gate/diff_body_content.h"
#include "gate/diff_body_geometry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = DiffLine::Kind;
using BodyRun = DiffBodyContent::Run;
using RowKind = DiffBodyContent::Row::Kind;

// Removed lines D1 D2 D3 then added A1 A2 (ids 1 to 5), between context.
const QString bodyContentRunPatch = u"@@ -1,5 +1,4 @@\n c\n-D1\n-D2\n-D3\n+A1\n+A2\n c2"_s;

} // namespace

// Runs follow the rows of each layout: in split rows a removed line paired
// with an added one counts as added, and runs never cross a hunk's edge.
TEST(DiffBodyContent, RunsFollowTheRowsOfEachLayout)
{
    struct Case {
        const char* name;
        QString patch;
        DiffMode mode;
        QList<BodyRun> runs;
    };
    // Runs come in the order of the rows, not of the ids. In split mode D1 and D2 pair with A1 and
    // A2, which gives run 4 to 5, and D3 is left over as run 3 to 3. An added line that stands
    // before a removed one is not paired with it, so "+a" and "-b" keep a run each.
    const QList<Case> cases = {
        {"unified: removed then added", bodyContentRunPatch, DiffMode::unified,
         {{1, 3, Kind::deletion}, {4, 5, Kind::addition}}},
        {"split: pairs are added, the surplus removed", bodyContentRunPatch, DiffMode::split,
         {{4, 5, Kind::addition}, {3, 3, Kind::deletion}}},
        {"two hunks meeting between added lines", u"@@ -1 +1,2 @@\n+a\n+b\n@@ -9 +10,2 @@\n+c\n x"_s,
         DiffMode::unified, {{0, 1, Kind::addition}, {2, 2, Kind::addition}}},
        {"one added line", u"@@ -0,0 +1 @@\n+only"_s, DiffMode::split, {{0, 0, Kind::addition}}},
        {"added before removed in split", u"@@ -1 +1 @@\n+a\n-b"_s, DiffMode::split,
         {{0, 0, Kind::addition}, {1, 1, Kind::deletion}}},
        {"no hunks", u"Binary files a/x and b/x differ"_s, DiffMode::unified, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffBodyContent::of(c.patch, c.mode).runs, c.runs) << c.name;
}

TEST(DiffBodyContent, RowsStandUnderTheirHunkBandsAndACutHunkEndsWithABand)
{
    // The second hunk announces five lines and holds two: the patch was cut.
    const QString patch = u"@@ -1,2 +1,2 @@\n a\n-b\n+c\n@@ -20,5 +20,5 @@\n x\n-y"_s;
    const DiffBodyContent split = DiffBodyContent::of(patch, DiffMode::split);
    using Row = DiffBodyContent::Row;
    // The numbers are the hunk, the left line and the right line. A context line has the same
    // index on both sides, and -1 marks a side without a line.
    const QList<Row> expected = {
        {RowKind::header, 0}, {RowKind::split, 0, 0, 0}, {RowKind::split, 0, 1, 2},
        {RowKind::header, 1}, {RowKind::split, 1, 3, 3}, {RowKind::split, 1, 4, -1},
        {RowKind::cut, 1},
    };
    EXPECT_EQ(split.rows, expected);
    // Of five lines announced on each side, the old side holds x and y and lacks three, the new
    // side holds only x and lacks four. The larger number is reported.
    EXPECT_EQ(split.missingLines(split.rows.last()), 4);
    const DiffBodyContent unified = DiffBodyContent::of(patch, DiffMode::unified);
    // Two bands, the lines a, b, c, x and y, and the closing cut band.
    EXPECT_EQ(unified.rows.size(), 8);
    EXPECT_EQ(unified.rows.at(2), (Row{RowKind::unified, 0, 1, 1}));
    EXPECT_EQ(unified.kindOf(unified.rows.at(2)), Kind::deletion);
}

// Rows are as tall as their wrapped code; a split row as its taller side; a
// run's mark spans its first row's top to its last row's bottom.
TEST(DiffBodyGeometry, RowsWrapAtTheCellsColumnsAndMarksSpanTheirRuns)
{
    const QString longLine(250, u'x');
    const QString patch = u"@@ -1,2 +1,2 @@\n-short\n+"_s + longLine + u"\n-\tgone"_s;
    const DiffBodyGeometry::Metrics metrics{.width = 1000, .scale = 1, .lineHeight = 15, .lineSpacing = 4, .advance = 8};

    const DiffBodyContent unified = DiffBodyContent::of(patch, DiffMode::unified);
    const DiffBodyGeometry one(unified, DiffMode::unified, metrics);
    // 1000 less the marker, two number boxes, the sign and the padding.
    const double cell = 1000 - 14 - 2 * (46 + 8) - 18 - 12;
    // The cell is 848 wide, which gives 106 columns of 8. The test stops on a mismatch because the
    // next line divides by this count.
    ASSERT_EQ(one.columns(), qsizetype(cell / 8));
    const qsizetype wrapped = (250 + one.columns() - 1) / one.columns();
    EXPECT_DOUBLE_EQ(one.rowRect(0).height(), 15 + 8);
    EXPECT_DOUBLE_EQ(one.rowRect(1).height(), 15);
    // 250 characters need three lines of 106, so the row is 3 * 15 + 2 * 4 = 53 high: the spacing
    // stands only between lines.
    EXPECT_DOUBLE_EQ(one.rowRect(2).height(), double(wrapped) * 15 + double(wrapped - 1) * 4);
    EXPECT_EQ(one.rowAt(one.rowRect(2).top() + 1), 2);
    // Below the last row the answer is the number of rows, one past the last valid index.
    EXPECT_EQ(one.rowAt(one.height() + 5), unified.rows.size());
    const QList<ScrollMark> marks = one.marks(unified, Theme::dark);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_DOUBLE_EQ(marks.at(1).top, one.rowRect(2).top());
    EXPECT_DOUBLE_EQ(marks.at(1).bottom, one.rowRect(2).bottom());

    const DiffBodyContent split = DiffBodyContent::of(patch, DiffMode::split);
    const DiffBodyGeometry two(split, DiffMode::split, metrics);
    const qsizetype halfWrapped = (250 + two.columns() - 1) / two.columns();
    // Half the width leaves 434, so 54 columns. The long line then wraps to five lines, and the
    // row is 5 * 15 + 4 * 4 = 91 high although "short" on its left needs one.
    EXPECT_EQ(two.columns(), qsizetype((500 - 54 - 12) / 8));
    EXPECT_DOUBLE_EQ(two.rowRect(1).height(), double(halfWrapped) * 15 + double(halfWrapped - 1) * 4);
}

TEST(DiffBodyGeometry, TabsExpandToTheNextStopOfFourColumns)
{
    QList<qsizetype> offsets;
    EXPECT_EQ(DiffBodyGeometry::shownText(u"a\tbc\td"_s, &offsets), u"a   bc  d"_s);
    // One entry per character, the column where it is shown, and a last one for the end. The first
    // tab fills columns 1 to 3, the second 6 and 7.
    EXPECT_EQ(offsets, (QList<qsizetype>{0, 1, 4, 5, 6, 8, 9}));
    EXPECT_EQ(DiffBodyGeometry::shownColumns(u"a\tbc\td"_s), 9);
    EXPECT_EQ(DiffBodyGeometry::shownText(u"plain"_s, &offsets), u"plain"_s);
    // A text without tabs empties the list, even one filled by an earlier call.
    EXPECT_TRUE(offsets.isEmpty());
}

TEST(DiffBodyGeometry, LinesWrapAfterTheirLastBlankThatFits)
{
    struct Case {
        const char* name;
        QString shown;
        qsizetype columns;
        QList<qsizetype> starts;
    };
    // At five columns "aaa b" would fit, but the line ends after the blank and the next starts at
    // 4. Blanks of the indent are no place to break, so the indented word is cut at 6. The emoji
    // takes units 2 and 3, so its line runs to 4, one unit over the limit.
    const QList<Case> cases = {
        {"fits", u"short"_s, 10, {0}},
        {"after blanks", u"aaa bbb ccc"_s, 5, {0, 4, 8}},
        {"never within the indent", u"    abcdefgh"_s, 6, {0, 6}},
        {"a word longer than a line", u"abcdefgh"_s, 3, {0, 3, 6}},
        {"never through a surrogate pair", u"ab\U0001F600cd"_s, 3, {0, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffBodyGeometry::wrapStarts(c.shown, c.columns), c.starts) << c.name;
}
