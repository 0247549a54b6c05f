/*
 * Checks how snippet text expands into plain text with numbered stops, and how a session keeps
 * those stops in place while the text is edited. Snippet::parse gives stops as offsets and lengths
 * in UTF-16 units, in the order they are visited, with stop 0 last. SnippetSession::start shifts
 * them to where the text was inserted, and noteEdit then moves them and the span for an edit given
 * as a location, a replaced length and an inserted length. Two tables hold most of the cases.
 */
#include "lsp/snippet.h"
#include "lsp/snippet_session.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace Snippet {
// googletest finds this by argument-dependent lookup, so it has to be in the namespace of Stop. A
// failed comparison then shows a stop as `$1@(0,3)`.
void PrintTo(const Stop& stop, std::ostream* out)
{
    *out << "$" << stop.index << "@(" << stop.range.location << "," << stop.range.length << ")";
}
} // namespace Snippet

namespace {

using Snippet::Stop;

struct ParseCase {
    std::string name;
    QString snippet;
    QString text;
    QList<Stop> stops;
};

class SnippetParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(SnippetParseTable, ExpandsToPlainTextAndStops)
{
    const ParseCase& row = GetParam();
    const Snippet::Expansion expansion = Snippet::parse(row.snippet);
    EXPECT_EQ(expansion.text, row.text);
    EXPECT_EQ(expansion.stops, row.stops);
}

// Stops are written as number, then offset and length in the expanded text. `x$0y$1z` becomes
// `xyz` with stop 1 at 2 and stop 0 at 1, yet stop 0 is listed last. In the call snippet, `max(a,
// b)` has its stops at 4, 7 and 9, the last being the end of the text. Only the first use of a
// number makes a stop, and 99999 is capped at 10000.
INSTANTIATE_TEST_SUITE_P(
    Table, SnippetParseTable,
    testing::Values(
        ParseCase{"PlainTextStaysAsItIs", u"plain()"_s, u"plain()"_s, {}},
        ParseCase{"BareStopIsEmpty", u"a$1b"_s, u"ab"_s, {{1, {1, 0}}}},
        ParseCase{"Placeholders", u"${1:foo} ${2:bar}"_s, u"foo bar"_s, {{1, {0, 3}}, {2, {4, 3}}}},
        ParseCase{"NestedPlaceholderCoversItsOwnText", u"${1:a${2:b}c}"_s, u"abc"_s, {{1, {0, 3}}, {2, {1, 1}}}},
        ParseCase{"ChoiceInsertsTheFirst", u"${1|one,two,three|}"_s, u"one"_s, {{1, {0, 3}}}},
        ParseCase{"EmptyFirstChoice", u"${1|,x|}"_s, u""_s, {{1, {0, 0}}}},
        ParseCase{"EscapedCommaIsPartOfAChoice", u"${1|a\\,b,c|}"_s, u"a,b"_s, {{1, {0, 3}}}},
        ParseCase{"EscapedBarIsPartOfAChoice", u"${1|a\\|b|}x"_s, u"a|bx"_s, {{1, {0, 3}}}},
        ParseCase{"FinalStopComesLast", u"x$0y$1z"_s, u"xyz"_s, {{1, {2, 0}}, {0, {1, 0}}}},
        ParseCase{"RepeatedStopKeepsTheFirst", u"$1 and $1"_s, u" and "_s, {{1, {0, 0}}}},
        ParseCase{"RepeatedPlaceholderTextStaysPlain", u"${1:x} and ${1:x}"_s, u"x and x"_s, {{1, {0, 1}}}},
        ParseCase{"VariablesExpandToNothing", u"a${TM_FILENAME}b$TM_FILENAME"_s, u"ab"_s, {}},
        ParseCase{"VariableDefaultIsInserted", u"${TM_FILENAME:x}"_s, u"x"_s, {}},
        ParseCase{"VariableDefaultMayHoldAStop", u"${TM_SELECTED_TEXT:${1:sel}}"_s, u"sel"_s, {{1, {0, 3}}}},
        ParseCase{"VariableWithTransformIsSkipped", u"${TM_FILENAME/(.*)/$1/}z"_s, u"z"_s, {}},
        ParseCase{"EscapedDollarIsText", u"\\$1"_s, u"$1"_s, {}},
        ParseCase{"EscapedBraceAndBackslash", u"\\}\\\\"_s, u"}\\"_s, {}},
        ParseCase{"OtherBackslashStays", u"a\\nb\\"_s, u"a\\nb\\"_s, {}},
        ParseCase{"EscapesInsidePlaceholder", u"${1:a\\}b\\$c}"_s, u"a}b$c"_s, {{1, {0, 5}}}},
        ParseCase{"LoneDollarStays", u"$ x$"_s, u"$ x$"_s, {}},
        ParseCase{"UnknownConstructKeepsItsDollar", u"${ $-"_s, u"${ $-"_s, {}},
        ParseCase{"DollarBraceAtTheEndStays", u"a${"_s, u"a${"_s, {}},
        ParseCase{"UnrecognisedDollarInPlaceholderStays", u"${1:$}"_s, u"$"_s, {{1, {0, 1}}}},
        ParseCase{"HugeNumberIsCapped", u"$99999"_s, u""_s, {{10000, {0, 0}}}},
        ParseCase{"OpenPlaceholderEndsWithTheText", u"${1:abc"_s, u"abc"_s, {{1, {0, 3}}}},
        ParseCase{"OpenStopEndsWithTheText", u"${1"_s, u""_s, {{1, {0, 0}}}},
        ParseCase{"UnknownContentAfterNumberIsSkipped", u"${1/x\\}y/}z"_s, u"z"_s, {{1, {0, 0}}}},
        ParseCase{"ClosingBraceOutsideAnyConstructIsText", u"}{"_s, u"}{"_s, {}},
        ParseCase{"CallSnippet", u"max(${1:a}, ${2:b})$0"_s, u"max(a, b)"_s, {{1, {4, 1}}, {2, {7, 1}}, {0, {9, 0}}}},
        ParseCase{"SurrogatePairsCountAsTwoUnits", u"\U0001F600${1:x}"_s, u"\U0001F600x"_s, {{1, {2, 1}}}}),
    CaseName{});

// The snippet expands to `f(a, b)`, seven units long, with stops at 2, 5 and 7. Inserted at 10
// they move to 12, 15 and 17, and the span covers 10 to 17.
TEST(SnippetSessionStart, MovesStopsByTheOffsetAndSpansTheText)
{
    const Snippet::Expansion expansion = Snippet::parse(u"f(${1:a}, ${2:b})$0");
    const std::optional<SnippetSession> session = SnippetSession::start(expansion.stops, 10, expansion.text.size());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->stops, (QList<Stop>{{1, {12, 1}}, {2, {15, 1}}, {0, {17, 0}}}));
    EXPECT_EQ(session->current, 0);
    EXPECT_EQ(session->span, (TextRange{10, 7}));
}

// Without a stop to step through before the final one there is no session, and start gives
// nullopt.
TEST(SnippetSessionStart, NeedsAStopOtherThanTheFinalOne)
{
    EXPECT_FALSE(SnippetSession::start(Snippet::parse(u"done$0").stops, 0, 4));
    EXPECT_FALSE(SnippetSession::start(Snippet::parse(u"plain").stops, 0, 5));
}

struct EditCase {
    std::string name;
    QString snippet;
    // An index into the list of stops, not a stop's number: 0 is the first one visited.
    qsizetype current;
    qsizetype location;
    qsizetype replaced;
    qsizetype inserted;
    QList<Stop> stops; // after the edit; the session starts at offset 0
    // Covers the whole inserted text, not just its stops, so its length changes by inserted minus
    // replaced: 7 becomes 5 when three letters give way to one.
    TextRange span;
};

class SnippetSessionEditTable : public testing::TestWithParam<EditCase> {};

TEST_P(SnippetSessionEditTable, MovesTheStopsAroundTheEdit)
{
    const EditCase& row = GetParam();
    const Snippet::Expansion expansion = Snippet::parse(row.snippet);
    std::optional<SnippetSession> session = SnippetSession::start(expansion.stops, 0, expansion.text.size());
    ASSERT_TRUE(session);
    // A session starts on its first stop, so the case's own is set by hand. An edit moves stops
    // but must not change which one is current.
    session->current = row.current;
    ASSERT_TRUE(session->noteEdit(row.location, row.replaced, row.inserted));
    EXPECT_EQ(session->stops, row.stops);
    EXPECT_EQ(session->span, row.span);
    EXPECT_EQ(session->current, row.current);
}

// The current stop takes in text typed at either of its edges; its neighbours give way by their
// order in the list. In `a$1$2b$0` stops 1 and 2 are both empty at 1. Two letters typed there in
// stop 1 make it (1,2) and push stop 2 to 3. Typed in stop 2, they make that one (1,2) and leave
// stop 1 empty at 1. Stop 0 moves from 2 to 4 both times.
INSTANTIATE_TEST_SUITE_P(
    Table, SnippetSessionEditTable,
    testing::Values(
        // "foo bar": stop 1 over foo (0,3), stop 2 over bar (4,3).
        EditCase{"TypingAtTheEndOfTheCurrentStopExtendsIt",
                 u"${1:foo} ${2:bar}"_s,
                 0,
                 3,
                 0,
                 2,
                 {{1, {0, 5}}, {2, {6, 3}}},
                 {0, 9}},
        EditCase{"TypingAtTheStartOfTheCurrentStopExtendsIt",
                 u"${1:foo} ${2:bar}"_s,
                 0,
                 0,
                 0,
                 1,
                 {{1, {0, 4}}, {2, {5, 3}}},
                 {0, 8}},
        EditCase{
            "ReplacingTheCurrentStopsText", u"${1:foo} ${2:bar}"_s, 0, 0, 3, 1, {{1, {0, 1}}, {2, {2, 3}}}, {0, 5}},
        EditCase{
            "DeletingInsideAStopShrinksIt", u"${1:foo} ${2:bar}"_s, 1, 5, 1, 0, {{1, {0, 3}}, {2, {4, 2}}}, {0, 6}},
        // "ab": stop 1 over a (0,1), stop 2 over b (1,1), touching.
        EditCase{"LaterStopWhereTheCurrentEndsIsPushedBehind",
                 u"${1:a}${2:b}"_s,
                 0,
                 1,
                 0,
                 3,
                 {{1, {0, 4}}, {2, {4, 1}}},
                 {0, 5}},
        EditCase{
            "EarlierStopKeepsTextTypedAtItsEndOut", u"${1:a}${2:b}"_s, 1, 1, 0, 3, {{1, {0, 1}}, {2, {1, 4}}}, {0, 5}},
        // "ab": stop 1 empty at 1, stop 2 empty at 1, stop 0 empty at 2.
        EditCase{"EmptyStopAtTheCurrentPlaceAfterItInTheListMoves",
                 u"a$1$2b$0"_s,
                 0,
                 1,
                 0,
                 2,
                 {{1, {1, 2}}, {2, {3, 0}}, {0, {4, 0}}},
                 {0, 4}},
        EditCase{"EmptyStopAtTheCurrentPlaceBeforeItInTheListStays",
                 u"a$1$2b$0"_s,
                 1,
                 1,
                 0,
                 2,
                 {{1, {1, 0}}, {2, {1, 2}}, {0, {4, 0}}},
                 {0, 4}},
        EditCase{"TypingAtTheSpanEndGrowsTheSpan", u"${1:x}y"_s, 0, 2, 0, 1, {{1, {0, 1}}}, {0, 3}},
        // "abcd": the edit replaces bcd, which holds all of stop 2, right at the end of stop 1.
        EditCase{"EditCoveringAStopCollapsesItBehindTheNewText",
                 u"${1:a}b${2:c}d"_s,
                 0,
                 1,
                 3,
                 1,
                 {{1, {0, 2}}, {2, {2, 0}}},
                 {0, 2}}),
    CaseName{});

// The session spans 5 to 12. The edits lie before it, reach over its start from 4 to 6, reach over
// its end from 10 to 13, and lie behind it. Each one is tried on a fresh copy, which has to stay
// equal to the original.
TEST(SnippetSessionEdit, AnEditOutsideTheSpanLeavesTheSessionAsItWas)
{
    const Snippet::Expansion expansion = Snippet::parse(u"${1:foo} ${2:bar}");
    const std::optional<SnippetSession> started = SnippetSession::start(expansion.stops, 5, expansion.text.size());
    ASSERT_TRUE(started);
    for (const auto& [location, replaced] : {std::pair<qsizetype, qsizetype>{4, 0}, {4, 2}, {10, 3}, {13, 0}}) {
        SnippetSession session = *started;
        EXPECT_FALSE(session.noteEdit(location, replaced, 1)) << location << "+" << replaced;
        EXPECT_EQ(session, *started);
    }
    // The end itself still belongs to the span: 5 plus the seven units of `foo bar` is 12.
    SnippetSession atEnd = *started;
    EXPECT_TRUE(atEnd.noteEdit(12, 0, 1));
}

} // namespace
