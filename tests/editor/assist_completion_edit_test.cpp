/*
 * Checks what accepting a completion item does to a document. CompletionEdit::of turns the item,
 * the document as it was when the list was asked for and the changes made since into a range to
 * replace, its text, the snippet stops and extra edits elsewhere. CompletionEdit::combined then
 * folds the main replacement and the extras into a single change. The tables share one small
 * document, and the server's line and character positions are worked out against it as plain
 * offsets.
 */
#include "lsp/completion_edit.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// "ma" is being completed on the second line: it starts at 13, the caret is at
// 15, and that line's contents end at 20.
const QString assistDocument = u"import a\nfoo.max + 1\nnext\n"_s;
constexpr qsizetype assistStart = 13;
constexpr qsizetype assistCaret = 15;

LSPTextEdit assistEdit(LSPPosition start, LSPPosition end, const QString& text)
{
    return {{start, end}, text};
}

// The list asked for with nothing changed since.
CompletionEdit::Asked askedNow()
{
    return {assistDocument, {}};
}

// Each row names an item and the edit expected of it. The range is an offset and a length in the
// document as it is when the item is accepted, not as it was when the list was asked for.
struct AssistEditCase {
    std::string name;
    CompletionItem item;
    TextRange range;
    QString text;
    // A stop is its number and its range within the expanded text: "max(${1:a})$0" becomes
    // "max(a)" with stop 1 at offset 4, one unit long, and stop 0 at offset 6, empty.
    QList<Snippet::Stop> stops;
    // Changes made to the document after the list was asked for, and where
    // the word and the caret are then.
    QList<TextChange> typed = {};
    // Rows that type something must move these to match, since the word and the caret are passed
    // in as they are after the changes.
    qsizetype start = assistStart;
    qsizetype caret = assistCaret;
};

class AssistEditTable : public testing::TestWithParam<AssistEditCase> {};

TEST_P(AssistEditTable, ReplacesWhatTheItemCovers)
{
    const AssistEditCase& row = GetParam();
    CompletionEdit::Asked asked = askedNow();
    QString document = assistDocument;
    // Each change is recorded before it is applied, and its range counts in the document as the
    // earlier changes left it. The record holds only the replaced range and the new length, which
    // is enough to carry a position from the old document over to the new one.
    for (const TextChange& change : row.typed) {
        asked.since.append({change.range, change.text.size()});
        document.replace(change.range.location, change.range.length, change.text);
    }
    const CompletionEdit edit = CompletionEdit::of(row.item, asked, document, row.start, row.caret);
    EXPECT_EQ(edit.range, row.range);
    EXPECT_EQ(edit.text, row.text);
    EXPECT_EQ(edit.stops, row.stops);
    // None of the rows gives its item additional edits, so none may appear here.
    EXPECT_TRUE(edit.extraEdits.isEmpty());
}

// Passing {} for the insert text means none at all, not an empty one. Without a text edit the text
// then falls back to the label "max"; with one, the edit's own text wins even over an insert text.
CompletionItem assistEditItem(std::optional<QString> insertText, std::optional<LSPTextEdit> textEdit = std::nullopt,
                              bool isSnippet = false)
{
    CompletionItem item;
    item.label = u"max"_s;
    item.insertText = std::move(insertText);
    item.textEdit = std::move(textEdit);
    item.isSnippet = isSnippet;
    return item;
}

// The second line starts at 9, so character 4 is offset 13 and character 7 is 16. A range that
// ends before the caret is stretched to 15, and one that runs on to a later line is cut at 20,
// which gives a length of 7. With "g" typed at 15 the old range 13 to 16 grows to 13 to 17, hence
// the length 4.
INSTANTIATE_TEST_SUITE_P(
    Table, AssistEditTable,
    testing::Values(AssistEditCase{"TypedWord", assistEditItem(u"maxi"_s), {13, 2}, u"maxi"_s, {}},
                    AssistEditCase{"LabelWithoutInsertText", assistEditItem(std::nullopt), {13, 2}, u"max"_s, {}},
                    AssistEditCase{"TextEditPastTheCaret",
                                   assistEditItem(u"x"_s, assistEdit({1, 4}, {1, 7}, u"min"_s)),
                                   {13, 3},
                                   u"min"_s,
                                   {}},
                    AssistEditCase{"TextEditEndingBeforeTheCaretReachesIt",
                                   assistEditItem({}, assistEdit({1, 4}, {1, 5}, u"m"_s)),
                                   {13, 2},
                                   u"m"_s,
                                   {}},
                    AssistEditCase{"TextEditOnALaterLineIsCutAtTheCaretsLine",
                                   assistEditItem({}, assistEdit({1, 4}, {2, 2}, u"m"_s)),
                                   {13, 7},
                                   u"m"_s,
                                   {}},
                    AssistEditCase{"AbsurdRangeGivesWayToTheWord",
                                   assistEditItem({}, assistEdit({-5, -3}, {999999, 0}, u"m"_s)),
                                   {13, 2},
                                   u"m"_s,
                                   {}},
                    // Replacing from the first line would take "import a"
                    // and the line break with it.
                    AssistEditCase{"TextEditFromAnEarlierLineGivesWayToTheWord",
                                   assistEditItem({}, assistEdit({0, 2}, {1, 7}, u"max"_s)),
                                   {13, 2},
                                   u"max"_s,
                                   {}},
                    AssistEditCase{"SnippetIsExpanded",
                                   assistEditItem(u"max(${1:a})$0"_s, std::nullopt, true),
                                   {13, 2},
                                   u"max(a)"_s,
                                   {{1, {4, 1}}, {0, {6, 0}}}},
                    // The server's range is the whole word "max" as it was
                    // asked for with the caret after "ma".
                    AssistEditCase{"TypedInsideTheWordAfterAskingGrowsTheRange",
                                   assistEditItem({}, assistEdit({1, 4}, {1, 7}, u"magic"_s)),
                                   {13, 4},
                                   u"magic"_s,
                                   {},
                                   {{{15, 0}, u"g"_s}},
                                   assistStart,
                                   assistCaret + 1},
                    AssistEditCase{"ErasedInsideTheWordAfterAskingShrinksTheRange",
                                   assistEditItem({}, assistEdit({1, 4}, {1, 7}, u"mix"_s)),
                                   {13, 2},
                                   u"mix"_s,
                                   {},
                                   {{{14, 1}, QString()}},
                                   assistStart,
                                   assistCaret - 1},
                    AssistEditCase{"ALineAddedAboveAfterAskingMovesTheRangeDown",
                                   assistEditItem({}, assistEdit({1, 4}, {1, 7}, u"min"_s)),
                                   {15, 3},
                                   u"min"_s,
                                   {},
                                   {{{0, 0}, u"x\n"_s}},
                                   assistStart + 2,
                                   assistCaret + 2}),
    CaseName());

TEST(AssistCompletionEdit, ARangeFromInsideACharacterTakesAllOfIt)
{
    // The server's range starts on the accent of "é", written as "e" and a
    // combining acute.
    const QString document = u"ae\u0301ma"_s;
    CompletionItem item;
    item.label = u"max"_s;
    item.textEdit = assistEdit({0, 2}, {0, 5}, u"max"_s);
    // The range 2 to 5 starts between "e" and its accent. Replacing from there would leave a bare
    // "e" behind, so the start moves back to 1 and the length becomes 4.
    const CompletionEdit edit = CompletionEdit::of(item, {document, {}}, document, 3, 5);
    EXPECT_EQ(edit.range, (TextRange{1, 4}));
}

TEST(AssistCompletionEdit, ExtraEditsThatTouchTheWordAreDropped)
{
    CompletionItem item = assistEditItem(u"max"_s);
    item.additionalEdits = {
        assistEdit({0, 0}, {0, 0}, u"import b\n"_s), // at the top: stays
        assistEdit({1, 0}, {1, 4}, u"bar."_s),       // ends where the word starts: stays
        assistEdit({1, 4}, {1, 4}, u"<"_s),          // empty, at the start: stays
        assistEdit({1, 5}, {1, 5}, u"|"_s),          // empty, strictly inside: dropped
        assistEdit({1, 6}, {1, 6}, u">"_s),          // empty, at the end: stays
        assistEdit({1, 2}, {1, 5}, u"o."_s),         // overlaps: dropped
        assistEdit({1, 5}, {1, 9}, u"x"_s),          // overlaps: dropped
    };
    const CompletionEdit edit = CompletionEdit::of(item, askedNow(), assistDocument, assistStart, assistCaret);
    EXPECT_EQ(
        edit.extraEdits,
        (QList<TextChange>{{{0, 0}, u"import b\n"_s}, {{9, 4}, u"bar."_s}, {{13, 0}, u"<"_s}, {{15, 0}, u">"_s}}));
}

// The edit is built by hand here rather than by CompletionEdit::of, so a row can hold extras that
// overlap one another or the main range.
struct AssistCombineCase {
    std::string name;
    CompletionEdit edit;
    TextChange change;
    // Where the main text begins once the combined change is applied. Snippet stops count from the
    // start of that text, so they can be placed only with this offset.
    qsizetype insertedAt;
};

class AssistCombineTable : public testing::TestWithParam<AssistCombineCase> {};

TEST_P(AssistCombineTable, OneReplacementForAllTheChanges)
{
    const AssistCombineCase& row = GetParam();
    const CompletionEdit::Combined combined = row.edit.combined(assistDocument);
    EXPECT_EQ(combined.change, row.change);
    EXPECT_EQ(combined.insertedAt, row.insertedAt);
}

// The combined change spans from the first edit to the last and repeats the untouched text between
// them. In the import row, nine units of "import b" with its line break and one of "<" come before
// the main text, so 13 becomes 23. When two extras overlap, the one starting later in the row's
// example is skipped: "export" over 0 to 6 stays and the edit at 3 goes.
INSTANTIATE_TEST_SUITE_P(
    Table, AssistCombineTable,
    testing::Values(
        AssistCombineCase{"MainAlone", {{13, 2}, u"max"_s, {}, {}}, {{13, 2}, u"max"_s}, 13},
        // The import above moves the inserted text down by its length.
        AssistCombineCase{"ImportAboveAndMarksAround",
                          {{13, 2}, u"max"_s, {}, {{{0, 0}, u"import b\n"_s}, {{13, 0}, u"<"_s}, {{15, 0}, u">"_s}}},
                          {{0, 15}, u"import b\nimport a\nfoo.<max>"_s},
                          23},
        // Applied one by one from the end, the later of two insertions at
        // one place ends up first.
        AssistCombineCase{"InsertionsAtOnePlace",
                          {{13, 2}, u"max"_s, {}, {{{13, 0}, u"A"_s}, {{13, 0}, u"B"_s}}},
                          {{13, 2}, u"BAmax"_s},
                          15},
        AssistCombineCase{"OverlappingExtraIsSkipped",
                          {{13, 2}, u"max"_s, {}, {{{0, 6}, u"export"_s}, {{3, 4}, u"x"_s}}},
                          {{0, 15}, u"export a\nfoo.max"_s},
                          13},
        AssistCombineCase{
            "ExtraAroundAnEmptyMainIsSkipped", {{15, 0}, u"x"_s, {}, {{{10, 10}, u"y"_s}}}, {{15, 0}, u"x"_s}, 15}),
    CaseName());

} // namespace
