#include "lsp/lsp_hover.h"
#include "lsp/lsp_location.h"
#include "lsp/lsp_position.h"
#include "lsp/lsp_range.h"
#include "lsp/lsp_text_edit.h"
#include "lsp/text_change.h"
#include "lsp_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LSPLineTable, StartsAfterEveryLineEndTheProtocolCounts)
{
    const struct {
        const char16_t* text;
        QList<qsizetype> starts;
    } cases[] = {
        {u"", {0}}, {u"\nx", {0, 1}}, {u"a\r\nb\rc\n", {0, 3, 5, 7}}, {u"\r\r\n\n", {0, 1, 3, 4}}, {u"x\r", {0, 2}},
    };
    for (const auto& each : cases) {
        const QString text = QString::fromUtf16(each.text);
        EXPECT_EQ(LSPLineTable::of(text).starts, each.starts) << text.toStdString();
        EXPECT_EQ(LSPLineTable::of(text).length, text.size());
    }
}

// Positions after a lone carriage return or a CRLF land on the same units both
// ways, a character past a line's end stops before its line end, and one that
// falls inside a surrogate pair gives the pair's start.
TEST(LSPPosition, CountsEveryLineEndAndKeepsSurrogatePairsWhole)
{
    const LSPLineTable lines = LSPLineTable::of(u"ab\rc😀d\r\ne"_s);
    EXPECT_EQ(LSPPosition::at(3, lines), (LSPPosition{1, 0}));
    EXPECT_EQ(LSPPosition::at(9, lines), (LSPPosition{2, 0}));
    const struct {
        LSPPosition position;
        qsizetype offset;
    } cases[] = {
        {{0, 9}, 2},  // past the end of "ab": before the carriage return
        {{1, 0}, 3},  // "c"
        {{1, 2}, 4},  // inside the emoji: its high surrogate
        {{1, 3}, 6},  // "d"
        {{1, 40}, 7}, // past the end: before the CRLF
        {{2, 0}, 9},  // "e"
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.position.offset(lines), each.offset) << each.position.line << ":" << each.position.character;
}

TEST(LSPPosition, ConvertsOffsetsBothWaysWithClamping)
{
    const LSPLineTable lines = LSPLineTable::of(u"ab\ncd"_s);
    EXPECT_EQ(LSPPosition::at(4, lines), (LSPPosition{1, 1}));
    EXPECT_EQ(LSPPosition::at(-3, lines), (LSPPosition{0, 0}));
    EXPECT_EQ(LSPPosition::at(99, lines), (LSPPosition{1, 2}));
    EXPECT_EQ((LSPPosition{0, 10}).offset(lines), 2);
    EXPECT_EQ((LSPPosition{7, 0}).offset(lines), 5);
    EXPECT_EQ((LSPPosition{-1, 4}).offset(lines), 0);
    EXPECT_EQ((LSPRange{{1, 1}, {0, 0}}).textRange(lines), (TextRange{4, 0}));
}

TEST(LSPPosition, DecodesOnlyIntegralMembers)
{
    const QByteArray written = (LSPPosition{2, 3}).json().encoded();
    EXPECT_FALSE(written.contains('.'));
    EXPECT_EQ(JSON::parse(written).value(), parsed(R"({"line": 2, "character": 3})"));
    const JSON good = parsed(R"({"line": 2.0, "character": -1})");
    EXPECT_EQ(LSPPosition::from(&good), (LSPPosition{2, -1}));
    for (const char* bad : {R"({"line": 2.5, "character": 0})", R"({"line": 2})", "[2, 0]"}) {
        const JSON json = parsed(bad);
        EXPECT_FALSE(LSPPosition::from(&json).has_value()) << bad;
    }
}

TEST(LSPTextEdit, TakesRangeThenReplaceThenInsert)
{
    const char* range = R"("range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}})";
    const char* replace = R"("replace":{"start":{"line":1,"character":0},"end":{"line":1,"character":1}})";
    const char* insert = R"("insert":{"start":{"line":2,"character":0},"end":{"line":2,"character":0}})";
    auto edit = [](const QString& members) {
        const JSON json = JSON::parse((u"{\"newText\":\"x\","_s + members + u"}"_s).toUtf8()).value();
        return LSPTextEdit::from(&json);
    };
    EXPECT_EQ(edit(QString::fromLatin1(range) + u',' + replace + u',' + insert)->range.start.line, 0);
    EXPECT_EQ(edit(QString::fromLatin1(insert) + u',' + replace)->range.start.line, 1);
    EXPECT_EQ(edit(QString::fromLatin1(insert))->range.start.line, 2);
    const JSON noText = parsed(R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}}})");
    EXPECT_FALSE(LSPTextEdit::from(&noText).has_value());
}

TEST(LSPLocation, DecodesLocationsAndLinksOfFilesOnly)
{
    const JSON answer = parsed(R"([
        {"uri": "file:///a.ts", "range": {"start":{"line":1,"character":2},"end":{"line":1,"character":4}}},
        {"targetUri": "file:///b.ts",
         "targetRange": {"start":{"line":0,"character":0},"end":{"line":9,"character":0}},
         "targetSelectionRange": {"start":{"line":3,"character":6},"end":{"line":3,"character":9}}},
        {"uri": "untitled:Untitled-1", "range": {"start":{"line":0,"character":0},"end":{"line":0,"character":0}}}
    ])");
    const QList<LSPLocation> locations = LSPLocation::list(answer);
    ASSERT_EQ(locations.size(), 2);
    EXPECT_EQ(locations[0], (LSPLocation{QUrl(u"file:///a.ts"_s), {{1, 2}, {1, 4}}}));
    EXPECT_EQ(locations[1], (LSPLocation{QUrl(u"file:///b.ts"_s), {{3, 6}, {3, 9}}}));
    EXPECT_EQ(LSPLocation::list(answer.array()->first()).size(), 1);
    EXPECT_TRUE(LSPLocation::list(JSON()).isEmpty());
}

TEST(TextChange, FindsTheOneReplacement)
{
    EXPECT_EQ(TextChange::between(u"abc"_s, u"abc"_s), std::nullopt);
    EXPECT_EQ(TextChange::between(u"abc"_s, u"abXc"_s), (TextChange{{2, 0}, u"X"_s}));
    EXPECT_EQ(TextChange::between(u"abc"_s, u""_s), (TextChange{{0, 3}, u""_s}));
    const QString longText = QString(1000, u'a') + u"middle"_s + QString(1000, u'z');
    QString changed = longText;
    changed.replace(1000, 6, u"centre!"_s);
    EXPECT_EQ(TextChange::between(longText, changed), (TextChange{{1000, 6}, u"centre!"_s}));
}

TEST(TextChange, NeverSplitsASurrogatePair)
{
    // 😀 is D83D DE00 and 😁 is D83D DE01: they share their high surrogate.
    EXPECT_EQ(TextChange::between(u"a😀b"_s, u"a😁b"_s), (TextChange{{1, 2}, u"😁"_s}));
    // Inserting an emoji right after an equal one keeps the old one whole.
    EXPECT_EQ(TextChange::between(u"x😀"_s, u"x😀😀"_s), (TextChange{{3, 0}, u"😀"_s}));
}

// A place between a carriage return and its line feed has no protocol
// position, so the replacement takes in the half beside it; and where an edit
// pairs a carriage return with a line feed at its edge, it takes in the
// neighbour, so that a server patching its line table from the replaced range
// sees the whole pair.
TEST(TextChange, NeverSplitsACarriageReturnFromItsLineFeed)
{
    const struct {
        const char* name;
        QString old;
        QString now;
        TextChange change;
    } cases[] = {
        {"typed between them", u"a\r\nb"_s, u"a\rx\nb"_s, {{1, 2}, u"\rx\n"_s}},
        {"the line feed deleted", u"a\r\nb"_s, u"a\rb"_s, {{1, 2}, u"\r"_s}},
        {"the carriage return deleted", u"a\r\nb"_s, u"a\nb"_s, {{1, 2}, u"\n"_s}},
        {"a line feed after a lone carriage return", u"a\rb"_s, u"a\r\nb"_s, {{1, 1}, u"\r\n"_s}},
        {"a carriage return before a line feed", u"a\nb"_s, u"a\r\nb"_s, {{1, 1}, u"\r\n"_s}},
        {"what stood between them deleted", u"a\rx\nb"_s, u"a\r\nb"_s, {{1, 3}, u"\r\n"_s}},
        {"a line feed and more after a lone carriage return", u"a\rb"_s, u"a\r\n  b"_s, {{1, 1}, u"\r\n  "_s}},
        {"the second of two carriage returns", u"\r\r\n"_s, u"\r\rx\n"_s, {{1, 2}, u"\rx\n"_s}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(TextChange::between(each.old, each.now), each.change) << each.name;
}

// A table patched by a change equals the table of the changed text, whatever
// line ends the change makes, joins or parts at its edges.
TEST(LSPLineTable, APatchedTableEqualsTheChangedTextsTable)
{
    const struct {
        const char* name;
        QString old;
        TextRange range;
        QString with;
    } cases[] = {
        {"a letter typed at the end", u"a\nb"_s, {3, 0}, u"x"_s},
        {"a line feed after a lone carriage return", u"a\rb\nc\rd"_s, {2, 0}, u"\n"_s},
        {"a carriage return before a line feed", u"a\nb\nc"_s, {1, 0}, u"\r"_s},
        {"what stood between them deleted", u"x\ra\rx\nb\nc"_s, {4, 1}, u""_s},
        {"a pair parted", u"a\r\nb\r\nc"_s, {1, 2}, u"\r \n"_s},
        {"lines removed", u"a\nb\nc\nd\ne\n"_s, {2, 4}, u""_s},
        {"lines added in the middle", u"a\nb\nc\n"_s, {2, 0}, u"x\r\ny\rz\n"_s},
        {"a line end at the very start", u"\nabc"_s, {0, 0}, u"\r"_s},
        {"everything replaced", u"a\r\nb"_s, {0, 4}, u"\r\r\n\n"_s},
        {"a line feed at the end after a carriage return", u"a\r"_s, {2, 0}, u"\n"_s},
    };
    for (const auto& each : cases) {
        LSPLineTable table = LSPLineTable::of(each.old);
        table.replace(each.range, each.with);
        const QString now = QString(each.old).replace(each.range.location, each.range.length, each.with);
        EXPECT_EQ(table, LSPLineTable::of(now)) << each.name;
    }
}

TEST(LSPHover, GivesPlainTextOfEveryForm)
{
    const JSON marked = parsed(R"({"language": "ts", "value": "let x"})");
    EXPECT_EQ(LSPHover::text(&marked), u"```ts\nlet x\n```"_s);
    const JSON list = parsed(R"(["plain", {"language": "ts", "value": "let x"}])");
    EXPECT_EQ(LSPHover::text(&list), u"plain\n\n```ts\nlet x\n```"_s);
    const JSON markup = parsed(R"({"kind": "markdown", "value": "  **x**\n"})");
    EXPECT_EQ(LSPHover::text(&markup), u"**x**"_s);
    const JSON blank = parsed(R"(" \n ")");
    EXPECT_EQ(LSPHover::text(&blank), std::nullopt);
}

} // namespace
