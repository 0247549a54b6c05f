/*
 * Checks how a completion item is turned into a snippet that calls the function it names, with a
 * placeholder for each of the leading required parameters. A table feeds applied() an item and a
 * document whose bar marks the caret, then either compares the new insert text or demands that the
 * item comes back unchanged. The remaining tests cover an item that carries a text edit, and the
 * helpers that find the parameter list in a detail, cut it at commas and pick a name out of each
 * piece.
 */
#include "lsp/call_template.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace CallTemplate;

// The kind defaults to 3, and some rows pass 2 or 6 because the kind does not decide alone: with
// 6, debounce becomes a call since its detail declares a function, while x stays as it is since
// its detail declares a variable.
CompletionItem assistFunction(const QString& label, std::optional<QString> detail, qint64 kind = 3)
{
    CompletionItem item;
    item.label = label;
    item.kind = kind;
    item.detail = std::move(detail);
    return item;
}

struct AssistTemplateCase {
    std::string name;
    CompletionItem item;
    // The document with "|" at the caret; the completed word starts at the
    // word before it.
    QString document;
    // The insert text afterwards; nothing when the item stays unchanged.
    std::optional<QString> insertText;
};

class AssistTemplateTable : public testing::TestWithParam<AssistTemplateCase> {};

TEST_P(AssistTemplateTable, MakesACallOnlyWhereOneIsWanted)
{
    // Each document needs exactly one bar. Its index is the caret once the bar is removed, so
    // "ma|xi(1)" becomes "maxi(1)" with the caret at 2 and the start at 0.
    const AssistTemplateCase& row = GetParam();
    QString text = row.document;
    const qsizetype caret = text.indexOf(u'|');
    text.remove(caret, 1);
    qsizetype start = caret;
    // Only letters are walked over, so for "array_fill|" the start is 6, just after the
    // underscore, and the row still expects the whole array_fill as the base of the call.
    while (start > 0 && text[start - 1].isLetter())
        --start;
    const CompletionItem result = applied(row.item, text, start, caret);
    // A row without an insert text compares the entire item, so a stray change to any compared
    // field fails it, not just a change to the text.
    if (!row.insertText) {
        EXPECT_EQ(result, row.item);
        return;
    }
    EXPECT_EQ(result.insertText, row.insertText);
    EXPECT_TRUE(result.isSnippet);
    // The two fields that may change are put back to their old values in a copy, so that one
    // comparison covers all the others, including fields added to the item's equality later.
    CompletionItem rest = result;
    rest.insertText = row.item.insertText;
    rest.isSnippet = row.item.isSnippet;
    EXPECT_EQ(rest, row.item) << "no other field changes";
}

// Takes the item by value, so the shared assistMax stays as it was. An insert text given here
// becomes the base of the call in place of the label: "max()" and "max(" lose their parentheses
// and the snippet "max$0" loses its final stop before the parameters are added.
CompletionItem assistInserting(CompletionItem item, const QString& insertText, bool isSnippet = false)
{
    item.insertText = insertText;
    item.isSnippet = isSnippet;
    return item;
}

const CompletionItem assistMax = assistFunction(u"max"_s, u"max(a: number, b: number): number"_s);

// Placeholders stop at the first parameter that may be left out: fmt(a: string, b = 2, c: number)
// names only a, although c has no default. If nothing is required but something can be passed, a
// bare $1 keeps the caret between the parentheses, and with no parameters at all the caret goes
// straight behind them. A leading "this" is a receiver and is not counted. Dollars, closing braces
// and backslashes that come from the item are escaped, since the snippet would otherwise read them
// as syntax.
INSTANTIATE_TEST_SUITE_P(
    Table, AssistTemplateTable,
    testing::Values(
        AssistTemplateCase{"Required", assistMax, u"max|"_s, u"max(${1:a}, ${2:b})$0"_s},
        AssistTemplateCase{"NoParameters", assistFunction(u"now"_s, u"now(): number"_s), u"now|"_s, u"now()$0"_s},
        AssistTemplateCase{"RestOnly", assistFunction(u"push"_s, u"push(...items: T[]): number"_s), u"push|"_s,
                           u"push($1)$0"_s},
        AssistTemplateCase{"OptionalOnly", assistFunction(u"slice"_s, u"slice(start?: number, end?: number): T[]"_s),
                           u"slice|"_s, u"slice($1)$0"_s},
        AssistTemplateCase{"DefaultEndsTheNames",
                           assistFunction(u"fmt"_s, u"fmt(a: string, b = 2, c: number): string"_s), u"fmt|"_s,
                           u"fmt(${1:a})$0"_s},
        AssistTemplateCase{"ReceiverAndArrowType",
                           assistFunction(u"on"_s, u"on(this: Emitter, event: string, cb: () => void): void"_s, 2),
                           u"on|"_s, u"on(${1:event}, ${2:cb})$0"_s},
        AssistTemplateCase{
            "TypeArguments",
            assistFunction(u"map"_s, u"map<U>(callbackfn: (value: T, index: number) => U, thisArg?: any): U[]"_s),
            u"map|"_s, u"map(${1:callbackfn})$0"_s},
        AssistTemplateCase{
            "NestedCommas",
            assistFunction(u"reduce"_s, u"reduce(callbackfn: (prev: T, cur: T) => T, initialValue: T): T"_s),
            u"reduce|"_s, u"reduce(${1:callbackfn}, ${2:initialValue})$0"_s},
        AssistTemplateCase{"AliasOfAFunctionOfAnyKind",
                           assistFunction(u"debounce"_s, u"(alias) function debounce<T>(fn: T, wait?: number): T"_s, 6),
                           u"debounce|"_s, u"debounce(${1:fn})$0"_s},
        AssistTemplateCase{
            "DollarNamesAreEscaped",
            assistFunction(u"array_fill"_s, u"array_fill(int $start_index, int $count, mixed $value = null): array"_s),
            u"array_fill|"_s, uR"(array_fill(${1:\$start_index}, ${2:\$count})$0)"_s},
        AssistTemplateCase{"EscapesBaseAndName", assistInserting(assistFunction(u"g$"_s, uR"(g$(a\b: T))"_s), u"g$}"_s),
                           u"g|"_s, uR"(g\$\}(${1:a\\b})$0)"_s},
        AssistTemplateCase{"TrailingParenthesesDropped", assistInserting(assistMax, u"max()"_s), u"max|"_s,
                           u"max(${1:a}, ${2:b})$0"_s},
        AssistTemplateCase{"TrailingOpenerDropped", assistInserting(assistMax, u"max("_s), u"max|"_s,
                           u"max(${1:a}, ${2:b})$0"_s},
        AssistTemplateCase{"SnippetWithOnlyTheFinalStop", assistInserting(assistMax, u"max$0"_s, true), u"max|"_s,
                           u"max(${1:a}, ${2:b})$0"_s},
        AssistTemplateCase{"VariableIsNoFunction", assistFunction(u"x"_s, u"let x: number"_s, 6), u"x|"_s,
                           std::nullopt},
        AssistTemplateCase{"NoDetail", assistFunction(u"max"_s, std::nullopt), u"max|"_s, std::nullopt},
        AssistTemplateCase{"DetailWithoutParameters", assistFunction(u"max"_s, u"int"_s), u"max|"_s, std::nullopt},
        AssistTemplateCase{"NumberedPlaceholderAlready", assistInserting(assistMax, u"max(${1:a})"_s, true), u"max|"_s,
                           std::nullopt},
        AssistTemplateCase{"NumberedStopAlready", assistInserting(assistMax, u"max($2)"_s, true), u"max|"_s,
                           std::nullopt},
        AssistTemplateCase{"CallFollowsTheWord", assistMax, u"ma|xi(1)"_s, std::nullopt},
        AssistTemplateCase{"TypeArgumentsFollowTheWord", assistMax, u"max|<T>"_s, std::nullopt},
        AssistTemplateCase{"Import", assistMax, u"  import { max|"_s, std::nullopt},
        AssistTemplateCase{"Export", assistMax, u"export max|"_s, std::nullopt},
        AssistTemplateCase{"ImportOnAnEarlierLineDoesNotCount", assistMax, u"import a\nmax|"_s,
                           u"max(${1:a}, ${2:b})$0"_s},
        AssistTemplateCase{"Declaration", assistMax, u"function  max|"_s, std::nullopt},
        AssistTemplateCase{"DeclarationInPython", assistMax, u"def max|"_s, std::nullopt}),
    CaseName());

TEST(AssistCallTemplate, TextEditCarriesTheTemplateOverItsOwnRange)
{
    CompletionItem item = assistMax;
    // The range covers the typed "ma" on the first line. Both the edit's text and the insert text
    // must get the template, so that it doesn't matter which of them is used for the insertion.
    item.textEdit = LSPTextEdit{{{0, 0}, {0, 2}}, u"max"_s};
    const CompletionItem result = applied(item, u"ma"_s, 0, 2);
    ASSERT_TRUE(result.textEdit);
    EXPECT_EQ(result.textEdit->newText, u"max(${1:a}, ${2:b})$0"_s);
    EXPECT_EQ(result.textEdit->range, item.textEdit->range);
    EXPECT_EQ(result.insertText, result.textEdit->newText);
}

// Pieces keep their spaces, as " m: Map<K, V>" shows. An empty list still gives one empty piece,
// and a trailing comma gives an empty last one, so callers have to expect empty pieces.
TEST(AssistCallTemplate, ParametersAreCutAtTopLevelCommasOnly)
{
    EXPECT_EQ(splitTopLevel(u"a,(b,c)"), (QStringList{u"a"_s, u"(b,c)"_s}));
    EXPECT_EQ(splitTopLevel(u"f: (x) => y, m: Map<K, V>"), (QStringList{u"f: (x) => y"_s, u" m: Map<K, V>"_s}));
    EXPECT_EQ(splitTopLevel(u""), (QStringList{u""_s}));
    EXPECT_EQ(splitTopLevel(u"a,"), (QStringList{u"a"_s, u""_s}));
}

TEST(AssistCallTemplate, ClosingBracketSkipsStringsAndArrows)
{
    // The parenthesis at 6 is inside a string, so the match is the one at 11. In the next line the
    // quote at 7 is escaped and the string runs on to 9, which leaves 10 as the match.
    EXPECT_EQ(matchingClose(u"(a = \")\", b)", 0), 11);
    EXPECT_EQ(matchingClose(u"(s = '\\')')", 0), 10);
    // The ">" at 9 belongs to an arrow and closes nothing; the type list ends at 12. A bracket
    // closed by one of another kind has no match, and an unclosed list gives no parameters.
    EXPECT_EQ(matchingClose(u"<T = () => U>", 0), 12);
    EXPECT_EQ(matchingClose(u"(a: [b)", 0), std::nullopt);
    EXPECT_EQ(callParameters(u"max<T(a: T)", u"max"), std::nullopt);
    EXPECT_EQ(callParameters(u"f(a, b", u"f"), std::nullopt);
}

// A type may stand behind the name after a colon or before a name that starts with a dollar. The
// dollar stays part of the name, while the question mark of an optional parameter does not.
TEST(AssistCallTemplate, NamesComeBeforeTypesOrAfterDollars)
{
    EXPECT_EQ(parameterName(u"name: string"), u"name"_s);
    EXPECT_EQ(parameterName(u"opt? : int"), u"opt"_s);
    EXPECT_EQ(parameterName(u"int $count"), u"$count"_s);
    EXPECT_EQ(parameterName(u"plain"), u"plain"_s);
}

} // namespace
