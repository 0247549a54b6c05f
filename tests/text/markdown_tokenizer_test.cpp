/*
 * Checks which parts of a Markdown text get a token, of which kind and at which offsets. The table
 * rows are tokenized and rendered back to a readable string, so a row shows the text that its
 * tokens cut out, and text without a token is simply missing from it. The plain tests at the end
 * compare raw offsets and lengths instead, for line feeds, carriage returns and surrogate pairs,
 * where the rendered form would hide the numbers.
 */
#include "support/case_name.h"
#include "text/markdown_tokenizer.h"
#include "token_rendering.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

struct MarkdownCase {
    const char* name;
    QString text;
    // Every token as "[text]kind", in order.
    const char* tokens;
};

// Its rows run under the prefixes Fences, Lines and Inline, so the plain tests below can use the
// same suite name without mixing two fixtures in one suite.
class MarkdownTokenize : public testing::TestWithParam<MarkdownCase> {};

TEST_P(MarkdownTokenize, ColoursLineByLine)
{
    const MarkdownCase& row = GetParam();
    const QList<Syntax::Token> tokens = MarkdownTokenizer::tokenize(row.text);
    EXPECT_EQ(renderTokens(row.text, tokens), row.tokens);
    expectOrderedWithin(row.text, tokens);
}

// Inside a fence a line is one string token from start to end, with no headings or inline marks,
// and an empty line gives no token. An unclosed fence lasts to the end of the text. Backticks and
// tildes close each other, and the closing fence may be indented.
INSTANTIATE_TEST_SUITE_P(
    Fences, MarkdownTokenize,
    testing::Values(MarkdownCase{"EmptyText", QString(), ""},
                    MarkdownCase{"FenceWithLanguage", u"```swift\nlet x\n\nmore\n```\nafter *it*"_s,
                                 "[```swift]string [let x]string [more]string [```]string [*it*]constant"},
                    MarkdownCase{"UnclosedFence", u"~~~\na\n\n  b **c**"_s, "[~~~]string [a]string [  b **c**]string"},
                    MarkdownCase{"EitherFenceClosesEither", u"```\ncode\n~~~\n# head"_s,
                                 "[```]string [code]string [~~~]string [# head]keyword"},
                    MarkdownCase{"IndentedFenceHoldsHeadings", u"  ```\n# not a heading\n\t```\n"_s,
                                 "[  ```]string [# not a heading]string [\t```]string"}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Lines, MarkdownTokenize,
    testing::Values(
        MarkdownCase{"Headings", u"  # Title\n#tag"_s, "[  # Title]keyword [#tag]keyword"},
        MarkdownCase{"HeadingHasNoOtherTokens", u"# **bold** `x`"_s, "[# **bold** `x`]keyword"},
        MarkdownCase{"NonBreakingSpaceIsTrimmed", u"\u00A0# x\n\u00A0- y"_s, "[\u00A0# x]keyword [\u00A0- ]tag"},
        MarkdownCase{"ListItemWithCodeAndBold", u"- use `code` and **bold** stuff"_s,
                     "[- ]tag [`code`]string [**bold**]constant"},
        MarkdownCase{"NumberedItemWithLink", u"12. see [docs](https://x.io/a) now"_s,
                     "[12. ]tag [](https://x.io/a)]property"},
        MarkdownCase{"QuoteWithItalics", u"> *quoted* _too_"_s, "[> ]tag [*quoted*]constant [_too_]constant"},
        MarkdownCase{"IndentedStarItem", u"  * item"_s, "[  * ]tag"},
        MarkdownCase{"MarkerNeedsWhiteSpaceAfterIt", u"-item\n1.5 apples"_s, ""}),
    CaseName());

// Code spans are settled before bold, and bold before italics, as marks within an earlier match
// give no token of their own. Stars and underscores between letters or next to spaces mark
// nothing, and a link target with a space in it, such as "(d e)", is no link.
INSTANTIATE_TEST_SUITE_P(Inline, MarkdownTokenize,
                         testing::Values(MarkdownCase{"StarsAndUnderscoresInsideWords",
                                                      u"a*b*c snake_case_name 2 * 3 * 4"_s, ""},
                                         MarkdownCase{"CodeSpanShieldsWhatItHolds", u"`**x**` **y** `*z*`"_s,
                                                      "[`**x**`]string [**y**]constant [`*z*`]string"},
                                         MarkdownCase{"UnderscoreBold", u"__init__ done"_s, "[__init__]constant"},
                                         MarkdownCase{"ItalicInsideBoldIsDropped", u"__a *b* c__ *d*"_s,
                                                      "[__a *b* c__]constant [*d*]constant"},
                                         MarkdownCase{"UnclosedCodeSpan", u"`open and **b**"_s, "[**b**]constant"},
                                         MarkdownCase{"LinkTextGetsNoToken", u"[a **b**](u) and [c](d e)"_s,
                                                      "[**b**]constant [](u)]property"}),
                         CaseName());

TEST(MarkdownTokenize, OffsetsCountEveryEarlierLineAndItsLineFeed)
{
    // "a" and its line feed take up offsets 0 and 1, so the bold text starts at 2.
    const QList<Syntax::Token> expected = {{{2, 5}, SyntaxKind::constant}};
    EXPECT_EQ(MarkdownTokenizer::tokenize(u"a\n**b**"), expected);
}

TEST(MarkdownTokenize, CarriageReturnsStayInTheirLines)
{
    // The carriage return counts as part of its line: the bold text starts at 3 after "a\r\n" and
    // the fence at 10. The fence's length is 4 because its token covers the whole line, with the
    // "\r" at its end.
    const QList<Syntax::Token> expected = {
        {{3, 5}, SyntaxKind::constant},
        {{10, 4}, SyntaxKind::string},
    };
    EXPECT_EQ(MarkdownTokenizer::tokenize(u"a\r\n**b**\r\n```\r"), expected);
}

TEST(MarkdownTokenize, CountsUtf16UnitsAcrossSurrogatePairs)
{
    // An emoji takes two units, so the second line starts at 2 + 1 = 3, and the code span is 1 + 4
    // + 1 = 6 long.
    const QList<Syntax::Token> expected = {
        {{3, 2}, SyntaxKind::tag},
        {{5, 6}, SyntaxKind::string},
    };
    EXPECT_EQ(MarkdownTokenizer::tokenize(u"😀\n- `😀😀`"), expected);
}

} // namespace
