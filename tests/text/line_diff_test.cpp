/*
 * Tests the line diff from the split into lines up to the rows of the unified view. TextLines cuts
 * a text into views, UnifiedDiff::lineHunks finds the changed blocks between two such lists, and a
 * UnifiedDiff also places removed lines, old line numbers and emphasis. Tables pin exact results
 * for small texts. Generated texts are compared with GNU diff and git by the number of changed
 * lines, not hunk by hunk, since several minimal scripts can exist. The new lines are also rebuilt
 * from the hunks, so a diff that is small but wrong fails.
 */
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include "line_diff_printers.h"
#include "reference_tool.h"
#include "support/case_name.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Standard strings, so a failure prints the lines readably.
std::vector<std::string> strings(const QList<QStringView>& lines)
{
    // The views point into the text of their TextLines; the strings made here are copies and may
    // outlive it.
    std::vector<std::string> result;
    for (const QStringView line : lines)
        result.push_back(line.toString().toStdString());
    return result;
}

// --- Splitting into lines

struct SplitCase {
    const char* name;
    QString text;
    std::vector<std::string> lines;
};

class TextLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(TextLinesTest, CutsAtLineFeedsAndDropsAnEmptyLastPiece)
{
    const TextLines text(GetParam().text);
    // Counted before the split and after it, the same lines.
    EXPECT_EQ(text.lineCount(), qsizetype(GetParam().lines.size()));
    EXPECT_EQ(strings(text.lines()), GetParam().lines);
    EXPECT_EQ(text.lineCount(), qsizetype(GetParam().lines.size()));
}

// A final line feed opens no further line: two of them after a give a and one empty line. The
// empty text has no lines, while a lone line feed makes one. GoogleTest needs the name generator
// passed last to give unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLinesTest,
    testing::Values(SplitCase{"empty", u""_qs, {}}, SplitCase{"oneLine", u"a"_qs, {"a"}},
                    SplitCase{"finalLineFeed", u"a\n"_qs, {"a"}},
                    SplitCase{"twoFinalLineFeeds", u"a\n\n"_qs, {"a", ""}}, SplitCase{"onlyALineFeed", u"\n"_qs, {""}},
                    SplitCase{"leadingEmptyLines", u"\n\na"_qs, {"", "", "a"}},
                    SplitCase{"lineFeedAfterACarriageReturnEndsTheLine", u"a\r\nb"_qs, {"a\r", "b"}},
                    SplitCase{"finalCarriageReturnStaysInTheLastLine", u"a\r\n"_qs, {"a\r"}},
                    SplitCase{"loneCarriageReturnEndsNoLine", u"a\rb\n"_qs, {"a\rb"}},
                    SplitCase{"lineFeedAfterCarriageReturnLineFeed", u"a\r\n\nb"_qs, {"a\r", "", "b"}}),
    CaseName());

TEST(TextLinesTest, LinesAreViewsThatOutliveTheOriginalInACopy)
{
    // Held by pointer so that the original can be destroyed while its copy is still in use.
    auto original = std::make_unique<TextLines>(u"first\nsecond\n"_qs);
    const TextLines copy = *original;
    original.reset();
    EXPECT_EQ(strings(copy.lines()), (std::vector<std::string>{"first", "second"}));
    // Equal characters alone would not show where the view points. The word first and its line
    // feed take six units, so the second line must begin at offset 6 of the copy's own text.
    EXPECT_EQ(copy.lines().last().data(), copy.text().constData() + 6);
}

// --- The unified view

struct DiffCase {
    const char* name;
    QString oldText;
    QString newText;
    // Zero-based old start and count, then new start and count. With a count of 0 the start is
    // still the place of the change: adding b after a gives {1, 0, 1, 1}.
    QList<LineHunk> hunks;
    // Number of removed lines shown before a new line, keyed by that line's zero-based index.
    // Lines removed at the end are keyed by the number of new lines, one past the last index.
    QHash<qint64, qint64> gaps;
    // Row of each new line: its index plus the lines removed above it.
    QList<qint64> newRows;
    // Row where each hunk begins, with its removed lines ahead of its added ones.
    QList<qint64> hunkRows;
    // For each new line its number in the old text, counted from 1, or empty if the line was added
    // or changed.
    QList<std::optional<qint64>> oldNumbers;
    qint64 totalRows = 0;
    // Location and length of the changed part within a line. A length of 0 is still an entry: abc
    // becoming abcd gives {3, 0} on the removed line and {3, 1} on the added one. Lines that share
    // nothing get no entry.
    QHash<qint64, TextRange> removedEmphasis;
    QHash<qint64, TextRange> addedEmphasis;
};

class UnifiedDiffTest : public testing::TestWithParam<DiffCase> {};

TEST_P(UnifiedDiffTest, PlacesRemovedLinesNumbersAndEmphasis)
{
    const DiffCase& expected = GetParam();
    const UnifiedDiff diff(TextLines(expected.oldText), TextLines(expected.newText));
    EXPECT_EQ(diff.hunks, expected.hunks);
    EXPECT_EQ(diff.newCount, expected.newRows.size());
    EXPECT_EQ(diff.gaps, expected.gaps);
    QList<qint64> newRows;
    QList<std::optional<qint64>> oldNumbers;
    for (qint64 line = 0; line < diff.newCount; ++line) {
        newRows.append(diff.newRow(line));
        oldNumbers.append(diff.oldNumber(line));
    }
    EXPECT_EQ(newRows, expected.newRows);
    EXPECT_EQ(diff.hunkRows, expected.hunkRows);
    EXPECT_EQ(oldNumbers, expected.oldNumbers);
    // The index just past the last new line may be asked for and has no old number.
    EXPECT_EQ(diff.oldNumber(diff.newCount), std::nullopt);
    EXPECT_EQ(diff.totalRows, expected.totalRows);
    EXPECT_EQ(diff.removedEmphasis, expected.removedEmphasis);
    EXPECT_EQ(diff.addedEmphasis, expected.addedEmphasis);
}

// A text diffed against its very characters, as an unedited editor's text
// against its base, gives what a diff against a copy of it gives.
TEST(UnifiedDiffOfItself, IsTheDiffOfAnEqualCopy)
{
    for (const QString& text : {u""_qs, u"a"_qs, u"a\n"_qs, u"\n\na\r\nb"_qs}) {
        SCOPED_TRACE(text.toStdString());
        const TextLines lines(text);
        // This constructor copies the characters into a buffer of its own. A plain QString copy
        // would share the buffer, and both sides would again be the very same characters.
        const QString copy(text.constData(), text.size());
        EXPECT_EQ(UnifiedDiff(lines, lines), UnifiedDiff(TextLines(text), TextLines(copy)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnifiedDiffTest,
    testing::Values(
        DiffCase{"twoEmptyTexts", u""_qs, u""_qs, {}, {}, {}, {}, {}, 0, {}, {}},
        DiffCase{"onlyTheFinalLineFeedDiffers", u"a\nb\n"_qs, u"a\nb"_qs, {}, {}, {0, 1}, {}, {1, 2}, 2, {}, {}},
        DiffCase{"identical", u"a\nb\nc"_qs, u"a\nb\nc"_qs, {}, {}, {0, 1, 2}, {}, {1, 2, 3}, 3, {}, {}},
        DiffCase{
            "lineAddedAtTheEnd", u"a"_qs, u"a\nb"_qs, {{1, 0, 1, 1}}, {}, {0, 1}, {1}, {1, std::nullopt}, 2, {}, {}},
        DiffCase{"lineRemovedAtTheEnd", u"a\nb"_qs, u"a"_qs, {{1, 1, 1, 0}}, {{1, 1}}, {0}, {1}, {1}, 2, {}, {}},
        DiffCase{"lineRemovedAtTheStart", u"x\na"_qs, u"a"_qs, {{0, 1, 0, 0}}, {{0, 1}}, {1}, {0}, {2}, 2, {}, {}},
        DiffCase{"removedLineTakesARowBetween",
                 u"a\nx\nb"_qs,
                 u"a\nb"_qs,
                 {{1, 1, 1, 0}},
                 {{1, 1}},
                 {0, 2},
                 {1},
                 {1, 3},
                 3,
                 {},
                 {}},
        DiffCase{"changedDigit",
                 u"let a = 1"_qs,
                 u"let a = 2"_qs,
                 {{0, 1, 0, 1}},
                 {{0, 1}},
                 {1},
                 {0},
                 {std::nullopt},
                 2,
                 {{0, {8, 1}}},
                 {{0, {8, 1}}}},
        DiffCase{"insertionInsideALine",
                 u"abc"_qs,
                 u"abcd"_qs,
                 {{0, 1, 0, 1}},
                 {{0, 1}},
                 {1},
                 {0},
                 {std::nullopt},
                 2,
                 {{0, {3, 0}}},
                 {{0, {3, 1}}}},
        DiffCase{"nothingShared", u"abc"_qs, u"xyz"_qs, {{0, 1, 0, 1}}, {{0, 1}}, {1}, {0}, {std::nullopt}, 2, {}, {}},
        DiffCase{"onlyTheFirstRemovedLineIsPaired",
                 u"a\nlet x = 1\nq1\nq2\nz"_qs,
                 u"a\nlet x = 2\nz"_qs,
                 {{1, 3, 1, 1}},
                 {{1, 3}},
                 {0, 4, 5},
                 {1},
                 {1, std::nullopt, 5},
                 6,
                 {{1, {8, 1}}},
                 {{1, {8, 1}}}},
        DiffCase{"twoHunks",
                 u"a\nb\nc\nd\ne"_qs,
                 u"a\nB\nc\nd\nE\nF"_qs,
                 {{1, 1, 1, 1}, {4, 1, 4, 2}},
                 {{1, 1}, {4, 1}},
                 {0, 2, 3, 4, 6, 7},
                 {1, 5},
                 {1, std::nullopt, 3, 4, std::nullopt, std::nullopt},
                 8,
                 {},
                 {}},
        DiffCase{"carriageReturnStaysAtTheEndOfItsLine",
                 u"a\r\nb\n"_qs,
                 u"a\r\nbx\n"_qs,
                 {{1, 1, 1, 1}},
                 {{1, 1}},
                 {0, 2},
                 {1},
                 {1, std::nullopt},
                 3,
                 {{1, {1, 0}}},
                 {{1, {1, 1}}}},
        DiffCase{"precomposedEqualsCombiningMark",
                 u"caf\u00e9\nx"_qs,
                 u"cafe\u0301\nx\n"_qs,
                 {},
                 {},
                 {0, 1},
                 {},
                 {1, 2},
                 2,
                 {},
                 {}},
        DiffCase{"canonicallyEqualLineInsideTheMiddleIsKept",
                 u"a\n\u00e9\nb"_qs,
                 u"x\ne\u0301\ny"_qs,
                 {{0, 1, 0, 1}, {2, 1, 2, 1}},
                 {{0, 1}, {2, 1}},
                 {1, 2, 4},
                 {0, 3},
                 {std::nullopt, 2, std::nullopt},
                 5,
                 {},
                 {}}),
    CaseName());

// --- The size guard

qint64 changedLineCount(const QList<LineHunk>& hunks)
{
    // A replaced line counts twice, once as removed and once as added, as it does in the output of
    // the reference tools.
    qint64 count = 0;
    for (const LineHunk& hunk : hunks)
        count += hunk.oldCount + hunk.newCount;
    return count;
}

// Middles of 7,000 lines each that share `shared` distinct lines, each at the
// same place on both sides, or one empty line at every other place.
struct GuardCase {
    const char* name;
    // Number of distinct shared lines; the limit under test is 1,750, a quarter of 7,000.
    int shared;
    // Shares an empty line at the odd places before the last instead. That makes 3,499 equal
    // places but one distinct line, which is far below the quarter.
    bool sharedLineRepeats;
    // Whether matching lines are expected to be found, rather than one hunk that replaces
    // everything.
    bool searched;
};

class SizeGuardTest : public testing::TestWithParam<GuardCase> {};

TEST_P(SizeGuardTest, LargeMiddlesSharingUnderAQuarterBecomeOneBlock)
{
    constexpr int count = 7000;
    QStringList oldLines;
    QStringList newLines;
    // Without repeats the shared lines sit at 1, 5, 9 and so on. For 1,749 of them the last is at
    // 4 * 1748 + 1 = 6993, for 1,750 it is at 6997.
    for (int i = 0; i < count; ++i) {
        // The first and the last line differ, so the middles are the whole texts.
        const bool isShared =
            GetParam().sharedLineRepeats ? i % 2 == 1 && i < count - 1 : i % 4 == 1 && i / 4 < GetParam().shared;
        const QString sharedLine = GetParam().sharedLineRepeats ? QString() : QStringLiteral("shared %1").arg(i);
        oldLines.append(isShared ? sharedLine : QStringLiteral("old %1").arg(i));
        newLines.append(isShared ? sharedLine : QStringLiteral("new %1").arg(i));
    }
    // The last line must not be the empty one: TextLines would drop it and leave 6,999 lines.
    const TextLines oldText(oldLines.join(u'\n'));
    const TextLines newText(newLines.join(u'\n'));
    const QList<LineHunk> hunks = UnifiedDiff::lineHunks(oldText.lines(), newText.lines());
    if (!GetParam().searched) {
        EXPECT_EQ(hunks, (QList<LineHunk>{{0, count, 0, count}}));
        return;
    }
    // With 1,750 lines kept, 2 * (7000 - 1750) = 10,500 lines change. The hunks themselves are too
    // many to list.
    EXPECT_EQ(changedLineCount(hunks), 2 * (count - GetParam().shared));
}

INSTANTIATE_TEST_SUITE_P(Middles, SizeGuardTest,
                         testing::Values(GuardCase{"sharesOneLineTooFew", 1749, false, false},
                                         GuardCase{"sharesAQuarter", 1750, false, true},
                                         GuardCase{"sharesOneLineManyTimes", 1, true, false}),
                         CaseName());

// --- Against GNU diff and git

// Rebuilds the new lines from the old ones and the hunks, checking on the way
// that the hunks run in order, never touch, and keep only equal lines.
std::vector<std::string> applied(const QList<QStringView>& oldLines, const QList<QStringView>& newLines,
                                 const QList<LineHunk>& hunks)
{
    std::vector<std::string> result;
    qint64 oldAt = 0;
    qint64 newAt = 0;
    for (const LineHunk& hunk : hunks) {
        if (&hunk != &hunks.first()) {
            EXPECT_GT(hunk.oldStart, oldAt) << "hunks touch or run backwards";
            EXPECT_GT(hunk.newStart, newAt) << "hunks touch or run backwards";
        }
        // Kept lines are paired one to one, so both sides must advance by the same number between
        // hunks.
        EXPECT_EQ(hunk.oldStart - oldAt, hunk.newStart - newAt) << "kept lines do not pair up";
        // Kept lines come from the old side, so a change that the hunks miss shows up as a
        // difference from the new lines.
        for (; oldAt < hunk.oldStart; ++oldAt)
            result.push_back(oldLines[oldAt].toString().toStdString());
        for (qint64 j = hunk.newStart; j < hunk.newStart + hunk.newCount; ++j)
            result.push_back(newLines[j].toString().toStdString());
        oldAt = hunk.oldStart + hunk.oldCount;
        newAt = hunk.newStart + hunk.newCount;
    }
    // Whatever follows the last hunk is kept; with no hunks that is the whole old text.
    for (; oldAt < oldLines.size(); ++oldAt)
        result.push_back(oldLines[oldAt].toString().toStdString());
    return result;
}

// Both tools find a minimal script: the removed plus added lines they report
// are the least possible, whichever script they choose.
void expectMinimalAndComplete(const QString& oldText, const QString& newText)
{
    // Deletes the folder and both files when the function returns, also after a skip or a failed
    // ASSERT.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString oldPath = ReferenceTool::write(folder.path(), u"old.txt"_qs, oldText);
    const QString newPath = ReferenceTool::write(folder.path(), u"new.txt"_qs, newText);
    ASSERT_FALSE(oldPath.isEmpty() || newPath.isEmpty());

    const TextLines oldLines(oldText);
    const TextLines newLines(newText);
    const QList<LineHunk> hunks = UnifiedDiff::lineHunks(oldLines.lines(), newLines.lines());
    // Comes before the tools are run, so the rebuild is checked even where they are not installed.
    EXPECT_EQ(applied(oldLines.lines(), newLines.lines(), hunks), strings(newLines.lines()));

    // With these formats unchanged lines print nothing and each removed or added line prints one
    // short line, so the line feeds in the output count the changed lines.
    const auto gnu = ReferenceTool::run(u"diff"_qs,
                                        {u"--minimal"_qs, u"--unchanged-line-format="_qs, u"--old-line-format=-\n"_qs,
                                         u"--new-line-format=+\n"_qs, oldPath, newPath},
                                        folder.path());
    if (!gnu)
        GTEST_SKIP() << "GNU diff is not installed";
    // diff exits with 0 for equal files and 1 for differing ones; a higher status means trouble,
    // and the output would be no measure.
    ASSERT_LE(gnu->status, 1);
    EXPECT_EQ(changedLineCount(hunks), gnu->output.count('\n')) << "GNU diff --minimal";

    const auto git = ReferenceTool::run(
        u"git"_qs, {u"diff"_qs, u"--no-index"_qs, u"--minimal"_qs, u"--numstat"_qs, u"--"_qs, oldPath, newPath},
        folder.path());
    if (!git)
        GTEST_SKIP() << "git is not installed";
    ASSERT_LE(git->status, 1);
    // A numstat line holds the added count, the removed count and the path, parted by tabs. Equal
    // files print nothing, which leaves fewer than two pieces and counts as 0.
    const QList<QByteArray> numbers = git->output.split('\t');
    const qint64 gitCount = numbers.size() < 2 ? 0 : numbers[0].toLongLong() + numbers[1].toLongLong();
    EXPECT_EQ(changedLineCount(hunks), gitCount) << "git diff --minimal";
}

QString joinedLines(const QStringList& lines)
{
    // Both texts end in a line feed because GNU diff and git treat a last line without one as
    // different, while TextLines does not. An empty list must give the empty text, since a lone
    // line feed would be one empty line.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// Lines drawn from a vocabulary (a small one repeats lines often), then
// removed, replaced or followed by a new line at the edit rate.
struct OracleCase {
    const char* name;
    int lineCount;
    // Number of different lines to draw from; with few of them there are many equal lines to
    // match, and the search has more ways to go wrong.
    quint32 vocabulary;
    double editRate;
    int seeds;
};

class LineDiffOracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(LineDiffOracleTest, ChangesAsFewLinesAsGnuDiffAndGitAndRebuildsTheNewText)
{
    const OracleCase& shape = GetParam();
    for (int seed = 1; seed <= shape.seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Each seed starts its own generator, and the draws are made in a fixed order, so the seed
        // in the trace is enough to build the failing text again with the same standard library.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> chance(0, 1);
        const auto line = [&] { return QStringLiteral("line %1").arg(random() % shape.vocabulary); };
        QStringList oldLines;
        for (int i = 0; i < shape.lineCount; ++i)
            oldLines.append(line());
        QStringList newLines;
        for (const QString& oldLine : std::as_const(oldLines)) {
            // The draws lie in [0, 1), so a rate of 1.0 edits every line and one of 0.05 about one
            // line in twenty.
            if (chance(random) >= shape.editRate) {
                newLines.append(oldLine);
                continue;
            }
            switch (random() % 3) {
            case 0:
                break;
            case 1:
                newLines.append(oldLine);
                newLines.append(line());
                break;
            // The new line may equal the one it replaces, about one time in three with a
            // vocabulary of three. The number of edits made here is therefore no measure of the
            // smallest diff; the tools supply that.
            default:
                newLines.append(line());
                break;
            }
        }
        expectMinimalAndComplete(joinedLines(oldLines), joinedLines(newLines));
        // A failed ASSERT or a skip inside the helper returns from the helper alone. Without this
        // check the loop would go on with the next seed.
        if (HasFatalFailure() || IsSkipped())
            return;
    }
}

// Close to the top of the range of quint32, so that repeated lines are rare, though not
// impossible.
constexpr quint32 unique = 4'000'000'000u;

INSTANTIATE_TEST_SUITE_P(GeneratedTexts, LineDiffOracleTest,
                         testing::Values(OracleCase{"tinyFromThreeLines", 12, 3, 0.5, 40},
                                         OracleCase{"smallFromSixLines", 60, 6, 0.3, 20},
                                         OracleCase{"mediumFromFortyLines", 600, 40, 0.1, 6},
                                         OracleCase{"largeUnique", 5000, unique, 0.05, 3},
                                         OracleCase{"rewrittenFromThirtyLines", 3000, 30, 1.0, 2},
                                         OracleCase{"hundredThousandLinesOnePercentEdited", 100'000, unique, 0.01, 1}),
                         CaseName());

TEST(LineDiffOracle, ThisSourceFileAgainstAnEditedCopy)
{
    // QStringLiteral needs the macro to expand to a string literal, here the path of a readable
    // file.
    QFile source(QStringLiteral(LINE_DIFF_TEST_SOURCE));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    const QStringList lines = text.split(u'\n');
    QStringList edited;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i % 17 == 3)
            continue;
        edited.append(i % 23 == 5 ? lines[i] + u" // changed"_qs : lines[i]);
        if (i % 29 == 7)
            edited.append(lines[i / 2]);
    }
    expectMinimalAndComplete(text, edited.join(u'\n'));
}

} // namespace
