/*
 * Feeds JSON answers, as a language server would send them, to the decoders for completion lists
 * and signature help, and checks the values that come out. Much of the input is incomplete or
 * malformed, which pins down what is skipped, what falls back to a default and what is clamped.
 * The completion tests go from whole lists to single items and then to list-wide defaults; the
 * last test covers signatures and the places of their parameters in the label.
 */
#include "lsp/completion_item.h"
#include "lsp/signature_help.h"
#include "lsp_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Spliced as text into the larger answers below; it decodes to the range {{0, 0}, {0, 3}}.
const char* editRange = R"({"start":{"line":0,"character":0},"end":{"line":0,"character":3}})";

TEST(CompletionItem, DecodesTheListAndSkipsItemsWithoutTextLabels)
{
    const auto list = CompletionItem::list(parsed(R"([{"label": "a"}, {"label": 3}, 7, {"label": "b"}])"));
    // The numeric label and the bare 7 are dropped without losing their neighbours, so "b" moves
    // up to index 1.
    ASSERT_EQ(list.items.size(), 2);
    EXPECT_EQ(list.items[0].label, u"a"_s);
    EXPECT_EQ(list.items[1].label, u"b"_s);
    EXPECT_FALSE(list.isIncomplete);
    const auto incomplete = CompletionItem::list(parsed(R"({"isIncomplete": true})"));
    EXPECT_TRUE(incomplete.items.isEmpty());
    EXPECT_TRUE(incomplete.isIncomplete);
    // A null answer is an empty list, not an error.
    EXPECT_TRUE(CompletionItem::list(JSON()).items.isEmpty());
}

TEST(CompletionItem, ReadsKindsOnlyFromIntegers)
{
    // An unusable kind leaves only the kind empty; the item itself still decodes. 3.0 counts as
    // the integer 3, while 1e15 lies on the bound that JSON::integer() excludes.
    for (const auto& [text, kind] : std::initializer_list<std::pair<const char*, std::optional<qint64>>>{
             {R"({"label":"x","kind":3})", 3},
             {R"({"label":"x","kind":3.0})", 3},
             {R"({"label":"x","kind":3.5})", std::nullopt},
             {R"({"label":"x","kind":"3"})", std::nullopt},
             {R"({"label":"x","kind":1e15})", std::nullopt}})
        EXPECT_EQ(CompletionItem::from(parsed(text))->kind, kind) << text;
}

TEST(CompletionItem, TakesDetailFromLabelDetailsOnlyWhenMissing)
{
    const auto own = CompletionItem::from(parsed(
        R"({"label":"push","detail":"d","labelDetails":{"detail":"(value: T): number","description":"Array"}})"));
    EXPECT_EQ(own->detail, u"d"_s);
    EXPECT_EQ(own->description, u"Array"_s);
    const auto borrowed =
        CompletionItem::from(parsed(R"({"label":"push","labelDetails":{"detail":"(value: T): number"}})"));
    // The borrowed detail is the label with labelDetails.detail joined on: "push" and "(value: T):
    // number".
    EXPECT_EQ(borrowed->detail, u"push(value: T): number"_s);
    EXPECT_EQ(borrowed->description, std::nullopt);
}

TEST(CompletionItem, AppliesTheListsDefaults)
{
    const JSON answer = JSON::parse(QByteArray(R"({"itemDefaults": {"insertTextFormat": 2, "data": {"n": 1},
        "editRange": {"insert": )") +
                                    editRange + R"(, "replace": )" + editRange + R"(}},
        "items": [
          {"label": "plain", "insertTextFormat": 1},
          {"label": "snippet", "textEditText": "snip $1", "data": 5},
          {"label": "inserted", "insertText": "ins"},
          {"label": "own", "textEdit": {"newText": "o", "range": )" +
                                    editRange + R"(}}
        ]})")
                            .value();
    const auto list = CompletionItem::list(answer);
    ASSERT_EQ(list.items.size(), 4);
    // The item's own format, 1, wins over the list's default of 2, which the next item takes.
    EXPECT_FALSE(list.items[0].isSnippet);
    EXPECT_TRUE(list.items[1].isSnippet);
    // The default range gives an edit to items that have none. Its new text comes from
    // textEditText here, from insertText for "inserted" and from the label for "plain".
    EXPECT_EQ(list.items[1].textEdit->newText, u"snip $1"_s);
    EXPECT_EQ(list.items[1].textEdit->range, (LSPRange{{0, 0}, {0, 3}}));
    EXPECT_EQ(list.items[2].textEdit->newText, u"ins"_s);
    EXPECT_EQ(list.items[0].textEdit->newText, u"plain"_s);
    EXPECT_EQ(list.items[3].textEdit->newText, u"o"_s);
    // Default data is filled into the item's raw JSON, but an item's own data, such as 5, is kept.
    EXPECT_EQ(*list.items[0].raw.find(u"data"_s), parsed(R"({"n": 1})"));
    EXPECT_EQ(*list.items[1].raw.find(u"data"_s), JSON(5));
}

TEST(CompletionItem, DecodesEditsFlagsAndDocumentation)
{
    const auto item = CompletionItem::from(JSON::parse(QByteArray(R"({"label": "x",
        "textEdit": {"newText": "y", "insert": )") + editRange +
                                                       R"(},
        "additionalTextEdits": [{"newText": "import x\n", "range": )" +
                                                       editRange + R"(}, {"newText": 1}],
        "preselect": true, "deprecated": false, "tags": [1],
        "documentation": {"kind": "markdown", "value": " doc "}})")
                                               .value());
    EXPECT_EQ(item->textEdit->newText, u"y"_s);
    // The second additional edit has a number for its newText and is dropped alone.
    ASSERT_EQ(item->additionalEdits.size(), 1);
    EXPECT_EQ(item->additionalEdits[0].newText, u"import x\n"_s);
    EXPECT_TRUE(item->preselect);
    // An explicit false outweighs tag 1, which by itself marks an item as deprecated, as the check
    // further down shows.
    EXPECT_FALSE(item->deprecated);
    EXPECT_EQ(item->documentation, u"doc"_s);
    EXPECT_TRUE(CompletionItem::from(parsed(R"({"label":"x","tags":[1]})"))->deprecated);
    // The member must be called textEdit; one called edit is ignored.
    EXPECT_FALSE(CompletionItem::from(parsed(R"({"label":"x","edit":{"newText":"y"}})"))->textEdit.has_value());
}

TEST(SignatureHelp, ChoosesAClampedSignatureAndLocatesItsParameters)
{
    EXPECT_EQ(SignatureHelp::from(parsed(R"({"signatures": []})")), std::nullopt);
    EXPECT_EQ(SignatureHelp::from(JSON()), std::nullopt);
    const auto first = SignatureHelp::from(parsed(R"({"activeSignature": -3, "signatures": [
        {"label": "f(x, x) => r", "parameters": [{"label": "x"}, {"label": "x"}], "documentation": "Does f."},
        {"label": "g() => r"}]})"));
    EXPECT_EQ(first->label, u"f(x, x) => r"_s);
    // Each search starts after the previous parameter, so the second "x" is found at 5 and not
    // again at 2.
    EXPECT_EQ(first->parameters, (QList<TextRange>{{2, 1}, {5, 1}}));
    EXPECT_EQ(first->documentation, u"Does f."_s);
    // An index of -3 is clamped to the first signature. The pair counts from 1: overload 1 of 2.
    EXPECT_EQ(first->overload, (std::pair<qint64, qint64>(1, 2)));
    const auto last = SignatureHelp::from(parsed(R"({"activeSignature": 7, "activeParameter": 1, "signatures": [
        {"label": "a"}, {"label": "max(a, b): r", "parameters": [{"label": [5, 3]}, {"label": [7, 8]}, {"label": [4, 99]}]}]})"));
    // An index of 7 is clamped to the last signature, overload 2 of 2.
    EXPECT_EQ(last->overload, (std::pair<qint64, qint64>(2, 2)));
    // Label pairs are start and end offsets: [7, 8] becomes one unit at 7, the "b". The reversed
    // [5, 3] and the [4, 99] past the label's end are dropped.
    EXPECT_EQ(last->parameters, (QList<TextRange>{{7, 1}}));
    EXPECT_EQ(last->active, 1);
    const auto own = SignatureHelp::from(parsed(R"({"activeParameter": 1, "signatures": [
        {"label": "f(a): r", "activeParameter": -2, "parameters": [{"label": "f"}]}]})"));
    // The signature's own activeParameter wins over the outer 1, and unlike activeSignature it is
    // not clamped.
    EXPECT_EQ(own->active, -2);
    // A lone signature has no overload pair.
    EXPECT_EQ(own->overload, std::nullopt);
    EXPECT_EQ(own->parameters, (QList<TextRange>{{0, 1}}));
}

} // namespace
