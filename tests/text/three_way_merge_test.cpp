/*
 * Checks ThreeWayMerge::merge, which joins two edited versions of a base text and marks the places
 * where they clash. A table of small texts fixes the result for single situations. A second test
 * generates larger texts from a seed and expects the same text and the same number of conflicts as
 * git merge-file. That test is skipped where git cannot be run.
 */
#include "text/three_way_merge.h"

#include "line_diff_printers.h"
#include "reference_tool.h"
#include "support/case_name.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

struct MergeCase {
    const char* name;
    QString base;
    QString ours;
    QString theirs;
    QString merged;
    qint64 conflicts;
};

class ThreeWayMergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(ThreeWayMergeTest, MergesBothSidesAndMarksConflicts)
{
    const ThreeWayMerge::Result result = ThreeWayMerge::merge(GetParam().base, GetParam().ours, GetParam().theirs);
    // Compared as UTF-8, so a composed and a decomposed "é" count as different. The row with
    // canonically equal sides needs this to show that ours was returned.
    EXPECT_EQ(result.text.toStdString(), GetParam().merged.toStdString());
    EXPECT_EQ(result.conflicts, GetParam().conflicts);
}

// Ends in a line feed, which the rows about a missing final line feed rely on.
const QString abc = u"a\nb\nc\n"_qs;

INSTANTIATE_TEST_SUITE_P(
    Texts, ThreeWayMergeTest,
    testing::Values(
        MergeCase{"oursEqualsTheirsWhateverTheBase", u"x\n"_qs, u"a\r\nb"_qs, u"a\r\nb"_qs, u"a\r\nb"_qs, 0},
        MergeCase{"canonicallyEqualSidesGiveOurs", abc, u"caf\u00e9"_qs, u"cafe\u0301"_qs, u"caf\u00e9"_qs, 0},
        MergeCase{"oursEqualsBaseGivesTheirsByteForByte", abc, abc, u"a\nb\nc\nd"_qs, u"a\nb\nc\nd"_qs, 0},
        MergeCase{"theirsEqualsBaseGivesOursByteForByte", abc, u"a\nB\nc"_qs, abc, u"a\nB\nc"_qs, 0},
        MergeCase{"changeAndAppend", abc, u"a\nB\nc\n"_qs, u"a\nb\nc\nd\n"_qs, u"a\nB\nc\nd\n"_qs, 0},
        MergeCase{"changeAndAppendWithoutFinalLineFeedInTheirs", abc, u"a\nB\nc\n"_qs, u"a\nb\nc\nd"_qs,
                  u"a\nB\nc\nd"_qs, 0},
        MergeCase{"sameLineChangedDifferently", abc, u"a\nX\nc\n"_qs, u"a\nY\nc\n"_qs,
                  u"a\n<<<<<<< Your changes\nX\n=======\nY\n>>>>>>> The agent's changes\nc\n"_qs, 1},
        MergeCase{"sameChangeOnBothSidesBesideOthers", abc, u"a\nZ\nc\nours\n"_qs, u"a\nZ\nc\n"_qs,
                  u"a\nZ\nc\nours\n"_qs, 0},
        MergeCase{"bothMakeTheSameChangeOnly", abc + u"d\n"_qs, u"a\nZ\nc\nd\n"_qs, u"a\nZ\nc\nD\n"_qs,
                  u"a\nZ\nc\nD\n"_qs, 0},
        MergeCase{"oursDeletesWhatTheirsChanges", abc, u"a\nc\n"_qs, u"a\nY\nc\n"_qs,
                  u"a\n<<<<<<< Your changes\n=======\nY\n>>>>>>> The agent's changes\nc\n"_qs, 1},
        MergeCase{"twoInsertionsAtOnePoint", abc, u"a\nb\nO\nc\n"_qs, u"a\nb\nT\nc\n"_qs,
                  u"a\nb\n<<<<<<< Your changes\nO\n=======\nT\n>>>>>>> The agent's changes\nc\n"_qs, 1},
        MergeCase{"adjacentChangesMergeCleanly", abc, u"A\nb\nc\n"_qs, u"a\nB\nc\n"_qs, u"A\nB\nc\n"_qs, 0},
        MergeCase{"twoConflictsWithBaseBetween", u"a\nb\nc\nd\ne\n"_qs, u"A1\nb\nc\nd\nE1\n"_qs,
                  u"A2\nb\nc\nd\nE2\n"_qs,
                  u"<<<<<<< Your changes\nA1\n=======\nA2\n>>>>>>> The agent's changes\nb\nc\nd\n"
                  u"<<<<<<< Your changes\nE1\n=======\nE2\n>>>>>>> The agent's changes\n"_qs,
                  2},
        MergeCase{"theirsWithoutFinalLineFeedDecides", abc, u"A\nb\nc\n"_qs, u"a\nb\nC"_qs, u"A\nb\nC"_qs, 0},
        MergeCase{"emptyTheirsLeavesItToOurs", abc, u"a\nc\n"_qs, u""_qs,
                  u"<<<<<<< Your changes\na\nc\n=======\n>>>>>>> The agent's changes\n"_qs, 1}),
    CaseName());

// --- Against git merge-file

// A base of distinct lines and edits to separate stretches of it: some by one
// side, some by both alike, some by both differently. git marks the same
// conflicts, given the same labels.
enum class SideEdit { ours, theirs, bothAlike, bothDifferently };

struct Versions {
    QString base;
    QString ours;
    QString theirs;
};

// Builds all three texts in step, one stretch after another. The generator's raw output is used
// without a distribution, so a seed gives the same texts with any standard library. One more draw
// anywhere changes all that follows it.
Versions generated(std::mt19937& random, int stretches)
{
    QStringList base;
    QStringList ours;
    QStringList theirs;
    // One counter serves all names, so no line occurs twice and a diff has no choice in how to
    // line the texts up.
    int fresh = 0;
    const auto freshLines = [&](int count, const QString& who) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines.append(QStringLiteral("%1 line %2").arg(who).arg(fresh++));
        return lines;
    };
    for (int stretch = 0; stretch < stretches; ++stretch) {
        // git folds conflicts fewer than three lines apart into one, so four
        // untouched lines keep every edit apart from the next.
        const QStringList untouched = freshLines(4 + int(random() % 3), u"base"_qs);
        base += untouched;
        ours += untouched;
        theirs += untouched;

        // Zero to two base lines. With zero, the edit is a pure insertion.
        const QStringList replaced = freshLines(int(random() % 3), u"base"_qs);
        const auto replacement = [&](const QString& who) {
            // Where nothing is replaced, at least one line must come in, or there would be no
            // edit. Otherwise zero is allowed and means a deletion.
            const int count = replaced.isEmpty() ? 1 + int(random() % 2) : int(random() % 3);
            return freshLines(count, who);
        };
        base += replaced;
        switch (SideEdit(random() % 4)) {
        case SideEdit::ours:
            ours += replacement(u"ours"_qs);
            theirs += replaced;
            break;
        case SideEdit::theirs:
            ours += replaced;
            theirs += replacement(u"theirs"_qs);
            break;
        case SideEdit::bothAlike: {
            // Drawn once and added to both sides. A second call would number the lines differently
            // and turn the same change into a conflict.
            const QStringList both = replacement(u"both"_qs);
            ours += both;
            theirs += both;
            break;
        }
        case SideEdit::bothDifferently: {
            // Two separate draws, so one side may delete while the other writes new lines.
            QStringList ourLines = replacement(u"ours"_qs);
            QStringList theirLines = replacement(u"theirs"_qs);
            // Deleting on both sides would be the same change.
            if (ourLines.isEmpty() && theirLines.isEmpty())
                ourLines = freshLines(1, u"ours"_qs);
            ours += ourLines;
            theirs += theirLines;
            break;
        }
        }
    }
    // Keeps the last edit away from the end of the text.
    const QStringList tail = freshLines(4, u"base"_qs);
    base += tail;
    ours += tail;
    theirs += tail;
    // join puts line feeds between lines only, so the last one is added here.
    const auto text = [](const QStringList& lines) { return lines.join(u'\n') + u'\n'; };
    return {text(base), text(ours), text(theirs)};
}

TEST(ThreeWayMergeOracle, AgreesWithGitMergeFileOnGeneratedEdits)
{
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // The seed alone rebuilds a failing case, which is why the trace above names it. The
        // number of stretches runs from 1 (seed 12) to 12 (seed 11).
        std::mt19937 random(seed);
        const Versions versions = generated(random, 1 + seed % 12);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString basePath = ReferenceTool::write(folder.path(), u"base.txt"_qs, versions.base);
        const QString oursPath = ReferenceTool::write(folder.path(), u"ours.txt"_qs, versions.ours);
        const QString theirsPath = ReferenceTool::write(folder.path(), u"theirs.txt"_qs, versions.theirs);
        // With -p git prints the result and leaves the file of ours alone. The three labels go in
        // the order of the files: ours, base, theirs. The first and last must match the marker
        // texts that merge writes.
        const auto git =
            ReferenceTool::run(u"git"_qs,
                               {u"merge-file"_qs, u"-p"_qs, u"-L"_qs, u"Your changes"_qs, u"-L"_qs, u"base"_qs,
                                u"-L"_qs, u"The agent's changes"_qs, oursPath, basePath, theirsPath},
                               folder.path());
        if (!git)
            GTEST_SKIP() << "git is not installed";
        ASSERT_GE(git->status, 0);

        const ThreeWayMerge::Result result = ThreeWayMerge::merge(versions.base, versions.ours, versions.theirs);
        EXPECT_EQ(result.text.toStdString(), git->output.toStdString());
        // git merge-file exits with the number of conflicts, capped at 127. At most 12 stretches
        // keep the count far below that.
        EXPECT_EQ(result.conflicts, git->status);
    }
}

} // namespace
