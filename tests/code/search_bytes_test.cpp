#include "code/search/text_search.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SearchBytesCase {
    const char* name;
    SearchOptions options;
    QByteArray bytes;
    // Whether the file is decoded and matched.
    bool mayMatch;
};

class SearchBytesTest : public testing::TestWithParam<SearchBytesCase> {};

// A file is passed over before decoding only where its text cannot hold a
// match, whatever decoding makes of its bytes: Latin-1 for bytes that are not
// UTF-8, case folding that turns other characters into ASCII ones, line
// endings rewritten.
TEST_P(SearchBytesTest, PassesOverOnlyFilesThatCannotMatch)
{
    const SearchBytesCase& row = GetParam();
    const auto pattern = TextSearch::makePattern(row.options);
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(TextSearch::mayMatch(*pattern, row.bytes), row.mayMatch);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchBytesTest,
    testing::Values(
        SearchBytesCase{"LiteralPresent", {.query = u"needle"_s, .matchCase = true}, "a needle here", true},
        SearchBytesCase{"LiteralAbsent", {.query = u"needle"_s, .matchCase = true}, "a pin here", false},
        SearchBytesCase{"LiteralInOtherCase", {.query = u"needle"_s, .matchCase = true}, "a NEEDLE", false},
        SearchBytesCase{"IgnoringCase", {.query = u"NeEdLe"_s}, "a nEEdle here", true},
        SearchBytesCase{"IgnoringCaseAbsent", {.query = u"needle"_s}, "a pin here", false},
        // "ſ" folds to "s", the Kelvin sign to "k": bytes beyond ASCII are
        // decoded whatever they hold.
        SearchBytesCase{"IgnoringCaseBeyondAscii", {.query = u"sun"_s}, "the \xC5\xBFun", true},
        SearchBytesCase{"KelvinSign", {.query = u"300 k"_s}, "300 \xE2\x84\xAA", true},
        SearchBytesCase{"Utf8Run", {.query = u"café"_s, .matchCase = true}, "un caf\xC3\xA9", true},
        SearchBytesCase{"Latin1Run", {.query = u"café"_s, .matchCase = true}, "un caf\xE9", true},
        SearchBytesCase{"RunOutsideLatin1", {.query = u"a→b"_s, .matchCase = true}, "a\x1A b", false},
        SearchBytesCase{"AtTheEnd", {.query = u"end"_s, .matchCase = true}, "the end", true},
        SearchBytesCase{"LongerThanTheFile", {.query = u"needle"_s}, "need", false},
        SearchBytesCase{"BehindAByteOrderMark", {.query = u"needle"_s, .matchCase = true}, "\xEF\xBB\xBFneedle", true},
        SearchBytesCase{"AcrossLineEndings", {.query = u"a\nb"_s, .matchCase = true}, "a\r\nb", true},
        SearchBytesCase{"RegexRun", {.query = u"needle_\\d+"_s, .matchCase = true, .regex = true}, "x = 1", false},
        SearchBytesCase{"RegexWithoutARun", {.query = u"a|b"_s, .regex = true}, "x = 1", true},
        SearchBytesCase{"WholeWord", {.query = u"id"_s, .matchCase = true, .wholeWord = true}, "x = 1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Ignoring case, the bytes are looked at many at a time: the run is found at
// every place a file may hold it, up to its last byte, in any mix of case; a
// try whose first and last bytes fit but not the rest finds nothing, nor do
// bytes that fit only once bit 0x20 is set; one byte beyond ASCII anywhere
// sends the file on to be decoded.
TEST(SearchBytesPlaces, FindsTheRunOrAByteBeyondAsciiWhereverItIs)
{
    const QByteArray run = "Needle_In_A_Sized_Checkout";
    const auto pattern = TextSearch::makePattern({.query = QString::fromLatin1(run).toUpper()});
    ASSERT_TRUE(pattern.has_value());
    QByteArray nearly = run;
    nearly[10] = 'x';
    for (qsizetype before = 0; before < 40; ++before) {
        for (qsizetype after = 0; after < 20; ++after) {
            SCOPED_TRACE(testing::Message() << before << " bytes before, " << after << " after");
            const QByteArray head(before, 'n');
            const QByteArray tail(after, 't');
            EXPECT_TRUE(TextSearch::mayMatch(*pattern, head + run + tail));
            EXPECT_FALSE(TextSearch::mayMatch(*pattern, head + nearly + tail));
            QByteArray beyond = head + nearly + tail;
            beyond[(before * 7 + after) % beyond.size()] = char(0xC3);
            EXPECT_TRUE(TextSearch::mayMatch(*pattern, beyond));
        }
    }
    const auto underscores = TextSearch::makePattern({.query = u"_x_"_s});
    ASSERT_TRUE(underscores.has_value());
    EXPECT_FALSE(TextSearch::mayMatch(*underscores, QByteArray(20, ' ') + "\x7Fx\x7F" + QByteArray(20, ' ')));
    EXPECT_TRUE(TextSearch::mayMatch(*underscores, QByteArray(20, ' ') + "_X_" + QByteArray(20, ' ')));
}

} // namespace
