/*
 * Three tables of cases hold the chat's markdown reader to exact results: parse() for whole
 * messages, cells() for single table lines and inlineText() for the markup inside a line. Each
 * table feeds a parameterized fixture whose one test calls the reader on the input and compares
 * the whole result with the expected value. Small builders keep the expected blocks, list items
 * and spans short enough to write inline. When a comparison fails, GoogleTest finds the PrintTo
 * overloads through the namespace of the printed types, so they have to stay in ChatMarkdown.
 */
#include "text/chat_markdown.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace ChatMarkdown {

// Failures show the blocks as text.
void PrintTo(const Block& block, std::ostream* out)
{
    // Indexed by the numeric value of the kind, so the names must stand in the order of the
    // enumerators, and a new kind needs its name at the matching place. Otherwise a failure shows
    // the wrong name or reads past the end of the array.
    static const char* const kinds[] = {"heading", "paragraph", "list", "code", "quote", "table", "rule"};
    *out << kinds[int(block.kind)] << "(";
    switch (block.kind) {
    // A level 2 heading with the text Title prints as heading(2, "Title").
    case Block::Kind::heading:
        *out << block.level << ", \"" << block.text.toStdString() << "\"";
        break;
    case Block::Kind::paragraph:
    // Both kinds share one form, with the language in the first pair of quotes and the text in the
    // second. A language that turns up on a paragraph therefore shows in the failure too.
    case Block::Kind::code:
        *out << "\"" << block.language.toStdString() << "\", \"" << block.text.toStdString() << "\"";
        break;
    case Block::Kind::list:
        // An item shows its marker, depth, text and box, where x is a ticked box, o an open one
        // and - no box at all. The line "- [x] done" reads as [• 0 "done" x]. The optional has to
        // be tested before it is dereferenced, since having no box differs from having an open
        // one.
        for (const ListItem& item : block.items)
            *out << "[" << item.marker.toStdString() << " " << item.depth << " \"" << item.text.toStdString()
                 << "\" " << (item.checked ? (*item.checked ? "x" : "o") : "-") << "]";
        break;
    case Block::Kind::quote:
        for (const Block& inner : block.blocks) {
            // Recursion prints quotes within quotes to whatever depth they have. The space follows
            // every inner block, the last one too, so a quote holding only a rule prints as
            // quote(rule() ).
            PrintTo(inner, out);
            *out << " ";
        }
        break;
    case Block::Kind::table:
        *out << block.table.header.join(u'|').toStdString() << " aligned";
        // Alignments appear as the numbers of their enumerators, one per entry, so a list that is
        // too short or too long for the header can be seen in the output.
        for (Table::Alignment alignment : block.table.alignments)
            *out << " " << int(alignment);
        // Each body row follows a slash with its cells joined by pipes; a padded row such as "1"
        // and an empty cell prints as "1|".
        for (const QStringList& row : block.table.rows)
            *out << " / " << row.join(u'|').toStdString();
        break;
    // A rule carries no content, so nothing comes between its parentheses.
    case Block::Kind::rule:
        break;
    }
    *out << ")";
}

// Without this overload a failed inline case would not show the text and its spans in readable
// form.
void PrintTo(const InlineText& text, std::ostream* out)
{
    *out << "\"" << text.text.toStdString() << "\"";
    // A span prints as start+length, then s with the style flags as one number, then the link. In
    // "an odd word" the span over "odd" begins with 3+3.
    for (const Span& span : text.spans)
        *out << " [" << span.start << "+" << span.length << " s" << span.styles << " " << span.link.toStdString()
             << "]";
}

} // namespace ChatMarkdown

namespace {

using namespace ChatMarkdown;
using Align = Table::Alignment;

// Leaving out `checked` means the item has no task box, which is not equal to false, the value of
// an open box.
ListItem bullet(int depth, const QString& text, std::optional<bool> checked = std::nullopt)
{
    // The marker is the same dot whichever sign opened the item, so "+ x" and "- x" are both
    // expected as bullet(0, "x").
    return {.marker = QStringLiteral("•"), .depth = depth, .text = text, .checked = checked};
}

// The marker is expected as written, with its digits and punctuation: "1." and "1)" are different
// markers.
ListItem ordered(const QString& marker, const QString& text)
{
    // Depth and box keep the defaults of ListItem, so this builder serves only for outermost
    // items. "1. [x] a" is expected to keep "[x] a" as its text, because only bullets take a box.
    return {.marker = marker, .text = text};
}

// Without rows it builds a table of just a header, which is what a header line and its delimiter
// line give when nothing follows.
Block table(const QStringList& header, const QList<Align>& alignments, const QList<QStringList>& rows = {})
{
    // The braces fill the table in the order header, alignments, rows. Nothing is padded or cut
    // here, so a case must spell out the final sizes: under a header of two columns, the row "| 1
    // |" is expected as "1" and an empty cell, and "| 1 | 2 | 3 |" as "1" and "2".
    return Block::tableBlock({header, alignments, rows});
}

// One message and every block it must give, in order.
struct ParseCase {
    std::string name;
    // Line breaks are part of what is tested: a carriage return before a line feed vanishes, while
    // one standing alone stays in its line.
    QString text;
    // Empty means that the message gives no blocks at all, as for text of nothing but blank lines.
    std::vector<Block> blocks;
};

class ChatMarkdownParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ChatMarkdownParse, ReadsBlocks)
{
    // The vectors are compared whole, so a missing, extra or misplaced block fails the case just
    // as a wrong text does.
    EXPECT_EQ(parse(GetParam().text), GetParam().blocks);
}

// As a QString it can be joined to plain literals with +, which keeps the cases readable. A fence
// closes only on a run of the same character, at least as long as the opening one and with no text
// after it, so this run inside a block opened by four backticks is content.
const QString fence = QStringLiteral("```");

// Many cases come in pairs on either side of a limit, such as nine digits opening an item and ten
// staying plain text. Depth counts levels, not spaces: with items indented by 0, 4 and 2 columns
// the depths are 0, 1 and 1, since the third is deeper than the first but not than the second. An
// indented fence takes up to its own indent from each content line: with a fence indented by two,
// four spaces before "deeper" become two, and the single space before "x" goes.
INSTANTIATE_TEST_SUITE_P(
    Table, ChatMarkdownParse,
    testing::Values(
        ParseCase{"Empty", "", {}},
        ParseCase{"BlankLinesOnly", "\n  \n\t\n", {}},
        ParseCase{"SevenHashesArePlain", "####### Seven", {Block::paragraph("####### Seven")}},
        ParseCase{"HashWithoutSpaceIsPlain", "#Tag", {Block::paragraph("#Tag")}},
        ParseCase{"LoneHashIsEmptyHeading", "#", {Block::heading(1, "")}},
        ParseCase{"ClosingHashesGo", "## Title ##", {Block::heading(2, "Title")}},
        ParseCase{"HashInWordStays", "# C#", {Block::heading(1, "C#")}},
        ParseCase{"TabAfterHashesIsPlain", "#\tx", {Block::paragraph("#\tx")}},
        ParseCase{"SpacedDashesAreRule", "- - -", {Block::rule()}},
        ParseCase{"StarsAreRule", "***", {Block::rule()}},
        ParseCase{"SpacedUnderscoresAreRule", "_ _ _", {Block::rule()}},
        ParseCase{"TwoDashesArePlain", "--", {Block::paragraph("--")}},
        ParseCase{"DashDashIsItem", "- -", {Block::list({bullet(0, "-")})}},
        ParseCase{"PlusIsBullet", "+ x", {Block::list({bullet(0, "x")})}},
        ParseCase{"DashesUnderParagraphAreRule", "text\n---", {Block::paragraph("text"), Block::rule()}},
        ParseCase{"ParagraphLinesTrimmedAndJoined", "  one\ntwo  \nthree", {Block::paragraph("one\ntwo\nthree")}},
        ParseCase{"FenceLanguageIsFirstWord", fence + "sh run\necho hi\n" + fence, {Block::code("sh", "echo hi")}},
        ParseCase{"BacktickInInfoIsNoFence", fence + "a`b\nx", {Block::paragraph(fence + "a`b\nx")}},
        ParseCase{"TildesClosedByMoreTildes", "~~~\na\n~~~~\nb", {Block::code("", "a"), Block::paragraph("b")}},
        ParseCase{"TildesNotClosedByBackticks", "~~~\na\n" + fence + "\n~~~", {Block::code("", "a\n" + fence)}},
        ParseCase{"FourBackticksNotClosedByThree",
                  "````\na\n" + fence + "\n````",
                  {Block::code("", "a\n" + fence)}},
        ParseCase{"ClosingRunWithTextIsContent", fence + "\na\n" + fence + " x\n" + fence,
                  {Block::code("", "a\n" + fence + " x")}},
        ParseCase{"UnclosedFenceRunsToEnd", fence + "js\na\n\nb", {Block::code("js", "a\n\nb")}},
        ParseCase{"EmptyCodeBlock", fence + "\n" + fence, {Block::code("", "")}},
        ParseCase{"IndentedFenceTakesItsIndentFromContent",
                  "- item\n  " + fence + "\n    deeper\n  level\n x\n  " + fence,
                  {Block::list({bullet(0, "item")}), Block::code("", "  deeper\nlevel\nx")}},
        ParseCase{"TrailingSpaceInCodeStays", fence + "\na  \n" + fence, {Block::code("", "a  ")}},
        ParseCase{"PipesOverDelimiterAreTable", "a | b\n--- | ---",
                  {table({"a", "b"}, {Align::leading, Align::leading})}},
        ParseCase{"PipesOverDashesAreParagraphAndRule", "a | b\n---", {Block::paragraph("a | b"), Block::rule()}},
        ParseCase{"EmptyDelimiterCellIsNoTable", "a | b\n|---||", {Block::paragraph("a | b\n|---||")}},
        ParseCase{"ColonOnlyCellIsNoTable", "a | b\n|---|:|", {Block::paragraph("a | b\n|---|:|")}},
        ParseCase{"Alignments", "| a | b | c |\n|:--|--:|:-:|",
                  {table({"a", "b", "c"}, {Align::leading, Align::trailing, Align::center})}},
        ParseCase{"LeadingColonAloneIsLeading", "a | b\n:-- | ---", {table({"a", "b"}, {Align::leading, Align::leading})}},
        ParseCase{"RowsPaddedAndCut", "| a | b |\n|---|---|\n| 1 |\n| 1 | 2 | 3 |",
                  {table({"a", "b"}, {Align::leading, Align::leading}, {{"1", ""}, {"1", "2"}})}},
        ParseCase{"AlignmentsCutToHeader", "| a | b |\n|---|--:|:-:|",
                  {table({"a", "b"}, {Align::leading, Align::trailing})}},
        ParseCase{"AlignmentsPaddedToHeader", "| a | b | c |\n|---|--:|",
                  {table({"a", "b", "c"}, {Align::leading, Align::trailing, Align::leading})}},
        ParseCase{"EscapedPipeStaysInCell", "| a \\| b | c |\n|---|---|", {table({"a | b", "c"}, {Align::leading, Align::leading})}},
        ParseCase{"PipeInCodeSpanStaysInCell", "| `a|b` | c |\n|---|---|",
                  {table({"`a|b`", "c"}, {Align::leading, Align::leading})}},
        ParseCase{"BlankLineEndsTable", "a | b\n--|--\n1 | 2\n\n3 | 4",
                  {table({"a", "b"}, {Align::leading, Align::leading}, {{"1", "2"}}), Block::paragraph("3 | 4")}},
        ParseCase{"LineWithoutPipeEndsTable", "a | b\n--|--\n1 | 2\nafter",
                  {table({"a", "b"}, {Align::leading, Align::leading}, {{"1", "2"}}), Block::paragraph("after")}},
        ParseCase{"TaskBoxes", "- [x] done\n- [X] Done\n- [ ] later",
                  {Block::list({bullet(0, "done", true), bullet(0, "Done", true), bullet(0, "later", false)})}},
        ParseCase{"OrderedItemHasNoBox", "1. [x] a", {Block::list({ordered("1.", "[x] a")})}},
        ParseCase{"BoxNeedsSpaceAfter", "- [x]done", {Block::list({bullet(0, "[x]done")})}},
        ParseCase{"NineDigitsOpenItem", "123456789. nine", {Block::list({ordered("123456789.", "nine")})}},
        ParseCase{"TenDigitsArePlain", "1234567890. ten", {Block::paragraph("1234567890. ten")}},
        ParseCase{"ParenthesisMarker", "1) x", {Block::list({ordered("1)", "x")})}},
        ParseCase{"DecimalIsPlain", "1.5 apples", {Block::paragraph("1.5 apples")}},
        ParseCase{"DepthFromIndentation", "- a\n  - b\n    - c\n  - d\n- e",
                  {Block::list({bullet(0, "a"), bullet(1, "b"), bullet(2, "c"), bullet(1, "d"), bullet(0, "e")})}},
        ParseCase{"TabIsFourSpaces", "- a\n\t- b\n    - c", {Block::list({bullet(0, "a"), bullet(1, "b"), bullet(1, "c")})}},
        ParseCase{"ItemBetweenWidthsIsNewLevel", "- a\n    - b\n  - c",
                  {Block::list({bullet(0, "a"), bullet(1, "b"), bullet(1, "c")})}},
        ParseCase{"LessIndentedThanAllStartsAgain", "  - a\n    - b\n- c",
                  {Block::list({bullet(0, "a"), bullet(1, "b"), bullet(0, "c")})}},
        ParseCase{"ContinuationJoinsItem", "- a\nmore", {Block::list({bullet(0, "a\nmore")})}},
        ParseCase{"HeadingEndsList", "- a\n# H", {Block::list({bullet(0, "a")}), Block::heading(1, "H")}},
        ParseCase{"IndentedLineAfterBlankContinues", "- a\n\n  more", {Block::list({bullet(0, "a\n\nmore")})}},
        ParseCase{"PlainLineAfterBlankEndsList", "- a\n\nmore", {Block::list({bullet(0, "a")}), Block::paragraph("more")}},
        ParseCase{"BlankBetweenItemsVanishes", "- a\n\n- b", {Block::list({bullet(0, "a"), bullet(0, "b")})}},
        ParseCase{"FenceAfterBlankEndsList", "- a\n\n  " + fence + "\n  x\n  " + fence,
                  {Block::list({bullet(0, "a")}), Block::code("", "x")}},
        ParseCase{"TrailingBlankEndsList", "- a\n\n", {Block::list({bullet(0, "a")})}},
        ParseCase{"QuoteLinesJoin", "> a\n>b", {Block::quote({Block::paragraph("a\nb")})}},
        ParseCase{"LineWithoutMarkEndsQuote", "> a\nb", {Block::quote({Block::paragraph("a")}), Block::paragraph("b")}},
        ParseCase{"NestedQuote", "> > x", {Block::quote({Block::quote({Block::paragraph("x")})})}},
        ParseCase{"QuoteHoldsList", "> - a\n> - b", {Block::quote({Block::list({bullet(0, "a"), bullet(0, "b")})})}},
        ParseCase{"CarriageReturnLineFeeds", "# T\r\n\r\npara\r\nline",
                  {Block::heading(1, "T"), Block::paragraph("para\nline")}},
        ParseCase{"LoneCarriageReturnStaysInLine", "a\rb", {Block::paragraph("a\rb")}}),
    CaseName());

// One table line and the cells it must split into, already trimmed and with escaped pipes
// resolved.
struct LineCase {
    std::string name;
    QString line;
    QStringList cells;
};

class ChatMarkdownCells : public testing::TestWithParam<LineCase> {};

TEST_P(ChatMarkdownCells, SplitsTableLines)
{
    // Cells are tested apart from parse(), so a line needs no delimiter line under it and the
    // result is not padded or cut to a header.
    EXPECT_EQ(cells(GetParam().line), GetParam().cells);
}

// One pipe at either end is a border, but two pipes side by side enclose an empty cell, so
// "|a||b|" gives three cells. A backslash goes only when it escapes a pipe; before a star or at
// the end of the line it stays. An empty line gives one empty cell, not an empty list.
INSTANTIATE_TEST_SUITE_P(Table, ChatMarkdownCells,
                         testing::Values(LineCase{"OuterPipesGo", "| a | b |", {"a", "b"}},
                                         LineCase{"EmptyCellsStay", "|a||b|", {"a", "", "b"}},
                                         LineCase{"NoPipe", "plain", {"plain"}},
                                         LineCase{"EscapedLastPipeStays", "| a \\|", {"a |"}},
                                         LineCase{"OtherEscapeKeepsBackslash", "a \\* b | c", {"a \\* b", "c"}},
                                         LineCase{"FinalBackslashStays", "a | b\\", {"a", "b\\"}},
                                         LineCase{"EmptyLine", "", {""}}),
                         CaseName());

// Markdown of one run of text, with the text as shown and the spans that style or link it.
struct InlineCase {
    std::string name;
    QString markdown;
    InlineText shown;
};

class ChatMarkdownInline : public testing::TestWithParam<InlineCase> {};

TEST_P(ChatMarkdownInline, ReadsRuns)
{
    // Text and spans are compared together, so a marker left in the text fails the case even if
    // the styles are right.
    EXPECT_EQ(inlineText(GetParam().markdown), GetParam().shown);
}

// Start and length count in the shown text, after the markers are gone: "odd" in "an *odd* word"
// starts at 3, not at 4. Styles are flags joined with |, and a span that is only a link has 0.
Span styled(qsizetype start, qsizetype length, int styles, const QString& link = {})
{
    return {.start = start, .length = length, .styles = styles, .link = link};
}

// Nested styles are expected as adjoining spans that do not overlap, each with all its flags: "*a
// **b** c*" shows "a b c" with spans 0+2, 2+1 and 3+2, the middle one both strong and emphasized.
// Web, mail and the app's own task addresses keep their link, whatever the case of the scheme;
// file, script and relative ones leave only the label as plain text. Markers without a partner
// stay in the text as typed.
INSTANTIATE_TEST_SUITE_P(
    Table, ChatMarkdownInline,
    testing::Values(
        InlineCase{"Plain", "just text", {"just text", {}}},
        InlineCase{"Emphasis", "an *odd* word", {"an odd word", {styled(3, 3, Span::emphasis)}}},
        InlineCase{"UnderscoreEmphasis", "an _odd_ word", {"an odd word", {styled(3, 3, Span::emphasis)}}},
        InlineCase{"Strong", "**bold**!", {"bold!", {styled(0, 4, Span::strong)}}},
        InlineCase{"StrongAndEmphasis", "***both***", {"both", {styled(0, 4, Span::strong | Span::emphasis)}}},
        InlineCase{"NestedEmphasis", "*a **b** c*",
                   {"a b c", {styled(0, 2, Span::emphasis), styled(2, 1, Span::emphasis | Span::strong),
                              styled(3, 2, Span::emphasis)}}},
        InlineCase{"Strikethrough", "~~gone~~ now", {"gone now", {styled(0, 4, Span::strikethrough)}}},
        InlineCase{"UnderscoresInsideWordsStay", "snake_case_name", {"snake_case_name", {}}},
        InlineCase{"LoneStarStays", "2 * 3 = 6", {"2 * 3 = 6", {}}},
        InlineCase{"UnpairedStarsStay", "**open", {"**open", {}}},
        InlineCase{"CodeSpan", "run `make -j2` now", {"run make -j2 now", {styled(4, 8, Span::code)}}},
        InlineCase{"CodeSpanKeepsStars", "`*a*`", {"*a*", {styled(0, 3, Span::code)}}},
        InlineCase{"DoubleBacktickCodeSpan", "`` a`b ``", {"a`b", {styled(0, 3, Span::code)}}},
        InlineCase{"UnclosedBacktickStays", "a ` b", {"a ` b", {}}},
        InlineCase{"EscapedStarStays", "\\*not\\*", {"*not*", {}}},
        InlineCase{"WhiteSpaceAndLinesStay", "a  b\nc", {"a  b\nc", {}}},
        InlineCase{"WebLink", "see [docs](https://example.org/a_b) here",
                   {"see docs here", {styled(4, 4, 0, "https://example.org/a_b")}}},
        InlineCase{"CapitalSchemeKeepsLink", "[x](HTTPS://example.org)", {"x", {styled(0, 1, 0, "HTTPS://example.org")}}},
        InlineCase{"MailLink", "[mail](mailto:a@b.org)", {"mail", {styled(0, 4, 0, "mailto:a@b.org")}}},
        InlineCase{"OwnSchemeLink", "[task](tavrin://task/1)", {"task", {styled(0, 4, 0, "tavrin://task/1")}}},
        InlineCase{"FileLinkLosesLink", "[secret](file:///etc/passwd)", {"secret", {}}},
        InlineCase{"ScriptLinkLosesLink", "[x](javascript:alert(1))", {"x", {}}},
        InlineCase{"RelativeLinkLosesLink", "[readme](docs/README.md)", {"readme", {}}},
        InlineCase{"LinkKeepsItsStyles", "[**big**](https://a.org)", {"big", {styled(0, 3, Span::strong, "https://a.org")}}},
        InlineCase{"LinkWithTitle", "[a](https://a.org \"title\")", {"a", {styled(0, 1, 0, "https://a.org")}}},
        InlineCase{"AngleAddress", "[a](<https://a.org/x y>)", {"a", {styled(0, 1, 0, "https://a.org/x y")}}},
        InlineCase{"ParenthesesInAddress", "[w](https://a.org/x_(y))", {"w", {styled(0, 1, 0, "https://a.org/x_(y)")}}},
        InlineCase{"ImageIsItsAltText", "![logo](https://a.org/logo.png)", {"logo", {}}},
        InlineCase{"Autolink", "at <https://a.org> now", {"at https://a.org now", {styled(3, 13, 0, "https://a.org")}}},
        InlineCase{"MailAutolink", "<me@a.org>", {"me@a.org", {styled(0, 8, 0, "mailto:me@a.org")}}},
        InlineCase{"BracketsWithoutAddressStay", "[not a link] here", {"[not a link] here", {}}},
        InlineCase{"StarsDoNotCrossLinkLabel", "*a [b* c](https://a.org)",
                   {"*a b* c", {styled(3, 4, 0, "https://a.org")}}}),
    CaseName());

} // namespace
