/*
 * Checks commands that turn a text and a selection into an optional edit, and a separate test of
 * whether a selection covers whole lines. A table row holds its text with the selection drawn in:
 * unmarked() splits it into plain text and range, the row's command runs on those, and
 * editApplied() carries out the edit and draws the new selection back in. Rows are therefore
 * compared as marked strings, so one comparison covers both the changed text and where the
 * selection lands. The factory functions hide the options of the commands behind one call
 * signature, which lets the indent, move, comment and other tables share a single test body.
 */
#include "text/line_edits.h"

#include "line_diff_printers.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using LineEdits::Edit;

// Texts with their selection written in: "[" and "]" around a selection, "|"
// for a caret.
struct Marked {
    // The text without its marks; the offsets in `selection` count in this text, not in the marked
    // one.
    QString text;
    TextRange selection;
};

// The input needs either one caret or both brackets, and the text itself can't contain these
// characters. A caret is looked for first and wins over brackets.
Marked unmarked(QString marked)
{
    const qsizetype caret = marked.indexOf(u'|');
    // Braces evaluate from left to right, but `caret` was found beforehand, so removing the mark
    // doesn't disturb it: "ab|" becomes "ab" with the range {2, 0}.
    if (caret >= 0)
        return {marked.remove(caret, 1), {caret, 0}};
    const qsizetype open = marked.indexOf(u'[');
    const qsizetype close = marked.indexOf(u']');
    // The closing bracket goes first, because removing the opening one would shift it by one
    // place. The extra 1 in the length is the opening bracket itself: in "a[bc]d" open is 1 and
    // close is 4, which gives "abcd" with the range {1, 2}.
    return {marked.remove(close, 1).remove(open, 1), {open, close - open - 1}};
}

// The reverse of unmarked(), except that an empty selection is always drawn as a caret, so "[]"
// never appears in a result.
QString marked(QString text, TextRange selection)
{
    if (selection.length == 0)
        return text.insert(selection.location, u'|');
    // The end mark is inserted before the start mark, as the other order would push the end along
    // by one.
    return text.insert(selection.end(), u']').insert(selection.location, u'[');
}

// The edit's range counts in the text before the edit, but its selection counts in the text after
// it, so the replacement has to be done before the marks are drawn.
QString editApplied(const Marked& before, const Edit& edit)
{
    QString text = before.text;
    text.replace(edit.range.location, edit.range.length, edit.replacement);
    return marked(text, edit.selection);
}

using Command = std::function<std::optional<Edit>(QStringView, TextRange)>;

// The unit is captured by value because the command is stored in a table row and outlives this
// call.
Command indentWith(QString unit)
{
    return [unit](QStringView text, TextRange selection) { return LineEdits::indent(text, selection, unit); };
}

Command outdentWith(QString unit)
{
    return [unit](QStringView text, TextRange selection) { return LineEdits::outdent(text, selection, unit); };
}

Command move(LineEdits::Direction direction)
{
    return
        [direction](QStringView text, TextRange selection) { return LineEdits::moveLines(text, selection, direction); };
}

// Either form of comment can be absent: no marker stands for a language without line comments, no
// pair for one without block comments.
Command commentWith(std::optional<QString> marker, std::optional<SyntaxLanguage::BlockComment> pair)
{
    return [marker, pair](QStringView text, TextRange selection) {
        return LineEdits::toggleComment(text, selection, marker, pair);
    };
}

const Command duplicate = [](QStringView text, TextRange selection) -> std::optional<Edit> {
    return LineEdits::duplicate(text, selection);
};
const Command deleteLines = [](QStringView text, TextRange selection) -> std::optional<Edit> {
    return LineEdits::deleteLines(text, selection);
};
// Has both forms, and the rows below expect the line marker to be used whenever there is one. The
// pair is there to show that it isn't picked.
const Command slashes = commentWith(u"//"_qs, SyntaxLanguage::BlockComment{u"/*"_qs, u"*/"_qs});
// Has only the pair, so its rows go through the wrapping of single lines.
const Command markupComments = commentWith(std::nullopt, SyntaxLanguage::BlockComment{u"<!--"_qs, u"-->"_qs});

struct EditCase {
    const char* name;
    Command command;
    QString before;
    // Nothing when the command gives no edit.
    std::optional<QString> after;

    // Found by GoogleTest through the argument's type, so a failing row is printed by its name and
    // not as a dump of its bytes.
    friend void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }
};

class LineEditsTest : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditsTest, EditsTheLinesAndKeepsTheSelection)
{
    const Marked before = unmarked(GetParam().before);
    const std::optional<Edit> edit = GetParam().command(before.text, before.selection);
    // Stops the test on a mismatch, so that `after` surely holds a text when it is read below.
    // When both are empty the row has passed.
    ASSERT_EQ(edit.has_value(), GetParam().after.has_value());
    if (edit) {
        EXPECT_EQ(editApplied(before, *edit).toStdString(), GetParam().after->toStdString());
    }
}

// A selection that ends right after a line feed doesn't reach the next line, and the new selection
// then stops before that line feed. A caret moves with the text behind it: in "x\n|ab" it goes
// from 2 to 4. Blank lines get no indent, yet a selection of only blank lines still gives an edit,
// one that changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Indent, LineEditsTest,
    testing::Values(
        EditCase{"skipsBlankLinesAndSelectsAllThree", indentWith(u"\t"_qs), u"[a\n\nb]"_qs, u"[\ta\n\n\tb]"_qs},
        EditCase{"selectionEndingAfterALineFeedLeavesTheNextLineOut", indentWith(u"\t"_qs), u"[a\n]b"_qs,
                 u"[\ta]\nb"_qs},
        EditCase{"caretAtTheEndOfALineStaysThere", indentWith(u"  "_qs), u"ab|\ncd"_qs, u"  ab|\ncd"_qs},
        EditCase{"caretAtTheStartMovesWithTheText", indentWith(u"  "_qs), u"x\n|ab"_qs, u"x\n  |ab"_qs},
        EditCase{"onlyBlankLinesStillGiveAnEdit", indentWith(u"\t"_qs), u"[ \n\t]"_qs, u"[ \n\t]"_qs},
        EditCase{"lastLineAfterAFinalLineFeedIsSelected", indentWith(u"\t"_qs), u"[a\nb\n]"_qs, u"[\ta\n\tb]\n"_qs}),
    CaseName());

// A tab unit removes one tab or at most four spaces, so six spaces leave two. A caret within the
// removed part can't keep its distance to the text and falls back to the line start, here from 4
// to 2. Unlike indenting, having nothing to change gives no edit.
INSTANTIATE_TEST_SUITE_P(
    Outdent, LineEditsTest,
    testing::Values(EditCase{"tabUnitTakesOneTab", outdentWith(u"\t"_qs), u"\t\tab|"_qs, u"\tab|"_qs},
                    EditCase{"tabUnitTakesUpToFourSpaces", outdentWith(u"\t"_qs), u"[      a\n  b]"_qs, u"[  a\nb]"_qs},
                    EditCase{"twoSpaceUnitTakesTwoSpaces", outdentWith(u"  "_qs), u"     ab|"_qs, u"   ab|"_qs},
                    EditCase{"spacesBeforeATabGoButTheTabStays", outdentWith(u"\t"_qs), u"  \tab|"_qs, u"\tab|"_qs},
                    EditCase{"caretInsideTheRemovedIndentGoesToTheLineStart", outdentWith(u"    "_qs), u"x\n  |  ab"_qs,
                             u"x\n|ab"_qs},
                    EditCase{"blankLinesLoseTheirSpacesToo", outdentWith(u"  "_qs), u"[    \na]"_qs, u"[  \na]"_qs},
                    EditCase{"nothingToRemoveGivesNoEdit", outdentWith(u"\t"_qs), u"[a\nb]"_qs, std::nullopt}),
    CaseName());

// The moved lines trade places with one neighbour, while a missing final line feed stays missing:
// "a\nbb\nc" becomes "a\nc\nbb", and the caret goes from 3 to 5. The empty line after a final line
// feed is no neighbour to move past. A selected line feed stays selected here.
INSTANTIATE_TEST_SUITE_P(
    Move, LineEditsTest,
    testing::Values(EditCase{"firstLineUpGivesNoEdit", move(LineEdits::Direction::up), u"a|b\nc"_qs, std::nullopt},
                    EditCase{"lastLineDownGivesNoEdit", move(LineEdits::Direction::down), u"a\nb|c\n"_qs, std::nullopt},
                    EditCase{"lastLineAfterFinalLineFeedDownGivesNoEdit", move(LineEdits::Direction::down),
                             u"a\nbc\n|"_qs, std::nullopt},
                    EditCase{"secondToLastDownKeepsTheMissingFinalLineFeed", move(LineEdits::Direction::down),
                             u"a\nb|b\nc"_qs, u"a\nc\nb|b"_qs},
                    EditCase{"lastLineUpKeepsTheMissingFinalLineFeed", move(LineEdits::Direction::up), u"a\nb\n[c]"_qs,
                             u"a\n[c]\nb"_qs},
                    EditCase{"blockUpCarriesItsSelection", move(LineEdits::Direction::up), u"a\n[b\nc]\nd\n"_qs,
                             u"[b\nc]\na\nd\n"_qs},
                    EditCase{"blockDownCarriesItsSelection", move(LineEdits::Direction::down), u"[a\nb\n]c\n"_qs,
                             u"c\n[a\nb\n]"_qs}),
    CaseName());

// The selection ends up on the second copy, so repeating the command adds further copies below.
// Whole lines selected without their last line feed still get one between the copies; otherwise
// "a\nb" would run together as "a\nba\nb".
INSTANTIATE_TEST_SUITE_P(
    Duplicate, LineEditsTest,
    testing::Values(EditCase{"caretOnTheLastLineWithoutFinalLineFeed", duplicate, u"a\nb|c"_qs, u"a\nbc\nb|c"_qs},
                    EditCase{"caretCopiesItsLineBelow", duplicate, u"a|b\nc"_qs, u"ab\na|b\nc"_qs},
                    EditCase{"partOfALineIsCopiedRightAfterItself", duplicate, u"a[bc]d"_qs, u"abc[bc]d"_qs},
                    EditCase{"wholeLinesWithTheirLineFeedAreCopiedBelow", duplicate, u"[a\n]b"_qs, u"a\n[a\n]b"_qs},
                    EditCase{"wholeLinesWithoutTheLastLineFeedAreCopiedBelow", duplicate, u"x\n[a\nb]\nc"_qs,
                             u"x\na\nb\n[a\nb]\nc"_qs}),
    CaseName());

// Line markers go in at the smallest indent of the lines that aren't blank, so "  a" and "    b"
// both get theirs at column 2. Markers are removed only if every such line has one; a mixed
// selection gains another layer, which a second toggle takes off again. Block pairs instead follow
// the indent of each line.
INSTANTIATE_TEST_SUITE_P(
    Comment, LineEditsTest,
    testing::Values(
        EditCase{"markersLineUpAtTheCommonIndent", slashes, u"[a\n    b]"_qs, u"[// a\n//     b]"_qs},
        EditCase{"secondToggleGivesTheLinesBack", slashes, u"[// a\n//     b]"_qs, u"[a\n    b]"_qs},
        EditCase{"indentedBlockKeepsItsIndent", slashes, u"[  a\n\n    b\n]"_qs, u"[  // a\n\n  //   b]\n"_qs},
        EditCase{"partlyCommentedLinesAreCommentedAgain", slashes, u"[// a\nb]"_qs, u"[// // a\n// b]"_qs},
        EditCase{"markerWithoutSpaceIsRemovedAlone", slashes, u"  //a|"_qs, u"  a|"_qs},
        EditCase{"caretAtTheEndOfTheLineStaysThere", slashes, u"ab|\nc"_qs, u"// ab|\nc"_qs},
        EditCase{"caretInsideTheRemovedMarkerGoesToTheLineStart", slashes, u"/|/ a"_qs, u"|a"_qs},
        EditCase{"onlyBlankLinesGiveNoEdit", slashes, u"[  \n\t\n]x"_qs, std::nullopt},
        EditCase{"blockPairWrapsEachLineAtItsIndent", markupComments, u"[a\n\n  b]"_qs,
                 u"[<!-- a -->\n\n  <!-- b -->]"_qs},
        EditCase{"blockPairSecondToggleUnwraps", markupComments, u"[<!-- a -->\n\n  <!-- b -->]"_qs, u"[a\n\n  b]"_qs},
        EditCase{"blanksAfterTheCloseMarkerStay", markupComments, u"<!-- a -->  |"_qs, u"a  |"_qs},
        EditCase{"neitherMarkerGivesNoEdit", commentWith(std::nullopt, std::nullopt), u"a|"_qs, std::nullopt}),
    CaseName());

// Deleting the last line also takes the line feed before it, so no empty line is left, and the
// caret goes to the start of the line above. Otherwise it goes to the start of the line that moves
// up.
INSTANTIATE_TEST_SUITE_P(
    Delete, LineEditsTest,
    testing::Values(EditCase{"onlyLineWithoutLineFeed", deleteLines, u"a|b"_qs, u"|"_qs},
                    EditCase{"lastLineTakesTheLineFeedBeforeIt", deleteLines, u"a\nb|c"_qs, u"|a"_qs},
                    EditCase{"middleLine", deleteLines, u"a\nb|\nc"_qs, u"a\n|c"_qs},
                    EditCase{"selectedLinesEndingAfterALineFeed", deleteLines, u"[a\nb\n]c"_qs, u"|c"_qs}),
    CaseName());

struct CoverCase {
    const char* name;
    QString text;
    bool covers;
};

class CoversWholeLinesTest : public testing::TestWithParam<CoverCase> {};

TEST_P(CoversWholeLinesTest, StartsAtALineStartAndEndsAtALineEnd)
{
    const Marked text = unmarked(GetParam().text);
    EXPECT_EQ(LineEdits::coversWholeLines(text.text, text.selection), GetParam().covers);
}

// The last line feed may be selected or not, but both ends have to fit: "a[b\n]c" ends well and
// still fails because of its start.
INSTANTIATE_TEST_SUITE_P(Selections, CoversWholeLinesTest,
                         testing::Values(CoverCase{"withTheLineFeed", u"[a\n]b"_qs, true},
                                         CoverCase{"withoutTheLineFeed", u"[a]\nb"_qs, true},
                                         CoverCase{"lastLineWithoutFinalLineFeed", u"a\n[b]"_qs, true},
                                         CoverCase{"startsInsideALine", u"a[b\n]c"_qs, false},
                                         CoverCase{"endsInsideALine", u"[a\nb]c"_qs, false}),
                         CaseName());

} // namespace
