/*
 * Checks which stretches of a text Syntax::tokenize marks, and with which kind, for a given
 * language table. Each row holds a text and its expected tokens written out as one string, so a
 * failure shows the whole result at once. Text that gets no token, such as plain names and
 * punctuation, does not appear in that string. Two tests at the end cover what the rows do not
 * show: exact offsets, and the hand-over of Markdown to its own tokenizer.
 */
#include "support/case_name.h"
#include "text/markdown_tokenizer.h"
#include "text/syntax.h"
#include "text/syntax_languages.h"
#include "token_rendering.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace SyntaxLanguages;

struct TokenCase {
    const char* name;
    const SyntaxLanguage& (*language)();
    QString text;
    // Every token as "[text]kind", in order.
    const char* tokens;
};

// The plain TEST(Tokenize, ...) cases further down share just the name. The rows register under
// their prefix, as in "Swift/Tokenize", so the two groups do not mix.
class Tokenize : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokenize, MarksTheStretchesTheTableDescribes)
{
    const TokenCase& row = GetParam();
    const QList<Syntax::Token> tokens = Syntax::tokenize(row.text, row.language());
    // The rendered string carries text and kind but no offsets: two tokens for the same "" would
    // read like tokens for two separate ones. The check after it looks at the positions.
    EXPECT_EQ(renderTokens(row.text, tokens), row.tokens);
    expectOrderedWithin(row.text, tokens);
}

// An empty expected string means no tokens at all. White space, operators and lower-case names,
// with or without an underscore, leave nothing behind.
INSTANTIATE_TEST_SUITE_P(Basics, Tokenize,
                         testing::Values(TokenCase{"EmptyText", swift, QString(), ""},
                                         TokenCase{"OnlyWhiteSpace", swift, u" \t\r\n \n"_s, ""},
                                         TokenCase{"PunctuationAndPlainNames", swift, u"a + b_c * (d)"_s, ""}),
                         CaseName());

// After "func" the next word is a function name, even on the next line, but a comment or
// punctuation in between ends that wait. A capital first letter makes a type; a word of two or
// more characters without small letters makes a constant, so "X1" is one and "X" is nothing. A
// number takes in letters, digits and dots but no minus sign, which is why "1e-5" splits into "1e"
// and "5". An unclosed string ends with its line feed, which belongs to the token, while an
// unclosed triple quote or block comment runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Swift, Tokenize,
    testing::Values(
        TokenCase{"DeclaredFunction", swift, u"func load(url)"_s, "[func]keyword [load]function"},
        TokenCase{"DeclarationAcrossLines", swift, u"func\n  load"_s, "[func]keyword [load]function"},
        TokenCase{"CommentClearsTheDeclaration", swift, u"func /* c */ load"_s, "[func]keyword [/* c */]comment"},
        TokenCase{"PunctuationClearsTheDeclaration", swift, u"func <T> x"_s, "[func]keyword"},
        TokenCase{"MemberAfterDot", swift, u"x.count"_s, "[count]property"},
        TokenCase{"CallBeforeParenthesis", swift, u"print(x)"_s, "[print]function"},
        TokenCase{"EscapedQuoteStaysInside", swift, uR"(let s = "a \"b\" c" + d)"_s,
                  R"([let]keyword ["a \"b\" c"]string)"},
        TokenCase{"SingleQuoteIsNoQuote", swift, u"'a'"_s, ""},
        TokenCase{"UnclosedStringTakesItsLineFeed", swift, u"\"open\nnext"_s, "[\"open\n]string"},
        TokenCase{"BackslashAtTheEnd", swift, u"\"abc\\"_s, "[\"abc\\]string"},
        TokenCase{"EscapedLineFeedContinues", swift, u"\"a\\\nb\" c"_s, "[\"a\\\nb\"]string"},
        TokenCase{"TripleQuotedAcrossLines", swift, u"x = \"\"\"\nline \"one\"\n\"\"\" + y"_s,
                  "[\"\"\"\nline \"one\"\n\"\"\"]string"},
        TokenCase{"UnclosedTripleQuoteRunsToTheEnd", swift, u"\"\"\"abc\n\"\"x"_s, "[\"\"\"abc\n\"\"x]string"},
        TokenCase{"EmptyStringIsNotTriple", swift, u"\"\" + \"\""_s, "[\"\"]string [\"\"]string"},
        TokenCase{"BlockCommentsDoNotNest", swift, u"/* a /* b */ c */"_s, "[/* a /* b */]comment"},
        TokenCase{"UnclosedBlockCommentRunsToTheEnd", swift, u"x /* open\nmore *"_s, "[/* open\nmore *]comment"},
        TokenCase{"LineCommentStopsBeforeLineFeed", swift, u"a // note\nb"_s, "[// note]comment"},
        TokenCase{"Numbers", swift, u"0x1F 1_000 3.14 1.2.3 10px 1e-5 x.0"_s,
                  "[0x1F]number [1_000]number [3.14]number [1.2.3]number [10px]number [1e]number [5]number "
                  "[0]number"},
        TokenCase{"DigitsInsideWordsAreNoNumbers", swift, u"a1 x2y"_s, ""},
        TokenCase{"ConstantWordsWinOverKeywords", swift, u"true nil self Self super"_s,
                  "[true]constant [nil]constant [self]constant [Self]constant [super]constant"},
        TokenCase{"TypesAndCapitalConstants", swift, u"String MAX_SIZE JSON X1 X _ x"_s,
                  "[String]type [MAX_SIZE]constant [JSON]constant [X1]constant"},
        TokenCase{"Attributes", swift, u"@MainActor struct View: Sendable @ x"_s,
                  "[@MainActor]keyword [struct]keyword [View]type [Sendable]type"},
        TokenCase{"LettersOfOtherScripts", swift, u"Ärger ÄÖ 𝐀bc ÿ"_s, "[Ärger]type [ÄÖ]constant [𝐀bc]type"}),
    CaseName());

// A backtick string may span lines, a double-quoted one may not. In the first row the string "c
// therefore ends with the line feed, d is a plain name, and the quote after it opens a new string
// of one character. This table has no markup, so "<div>" after "return" is read as operators
// around a plain name.
INSTANTIATE_TEST_SUITE_P(
    Script, Tokenize,
    testing::Values(
        TokenCase{"BacktickSpansLinesDoubleQuoteDoesNot", script, u"`a\nb` + \"c\nd\""_s,
                  "[`a\nb`]string [\"c\n]string [\"]string"},
        TokenCase{"EscapedQuoteInSingleQuotes", script, u"x = 'it\\'s'"_s, "['it\\'s']string"},
        TokenCase{"FunctionDeclaration", script, u"function go() { return undefined }"_s,
                  "[function]keyword [go]function [return]keyword [undefined]constant"},
        TokenCase{"Decorator", script, u"@Component class Box {}"_s, "[@Component]keyword [class]keyword [Box]type"},
        TokenCase{"ComparisonIsNoTagWithoutMarkup", script, u"return <div>"_s, "[return]keyword"},
        TokenCase{"Constants", script, u"NaN Infinity this"_s, "[NaN]constant [Infinity]constant [this]constant"}),
    CaseName());

// Here "<" can be a comparison or the start of a tag, and what stands before it decides, white
// space skipped. After a name, ")" or "]" it compares; after a keyword, "=", "(" or at the start
// it opens a tag. A closing tag is found even right after a word, as in "hi</div>". Inside an open
// tag the names are properties. Braces hold ordinary code, so the ">" of "=>" does not end the
// tag, and "disabled" after the braces is still a property.
INSTANTIATE_TEST_SUITE_P(
    ScriptWithMarkup, Tokenize,
    testing::Values(TokenCase{"TagAfterReturn", scriptWithMarkup, u"return <div className=\"x\">hi</div>"_s,
                              "[return]keyword [div]tag [className]property [\"x\"]string [div]tag"},
                    TokenCase{"ComparisonAfterName", scriptWithMarkup, u"if (a<b) x"_s, "[if]keyword"},
                    TokenCase{"ComparisonAfterSpacedName", scriptWithMarkup, u"count <limit"_s, ""},
                    TokenCase{"ComparisonAfterCall", scriptWithMarkup, u"f() <g"_s, "[f]function"},
                    TokenCase{"ComparisonAfterIndex", scriptWithMarkup, u"a[0] <b"_s, "[0]number"},
                    TokenCase{"SpaceAfterLessThan", scriptWithMarkup, u"a < b"_s, ""},
                    TokenCase{"TagAfterAssignment", scriptWithMarkup, u"x = <Foo />"_s, "[Foo]tag"},
                    TokenCase{"TagAfterParenthesisOnNextLine", scriptWithMarkup, u"(\n  <Foo.Bar>"_s, "[Foo.Bar]tag"},
                    TokenCase{"TagAtTheStart", scriptWithMarkup, u"<a>"_s, "[a]tag"},
                    TokenCase{"ArrowInsideBracesKeepsTheTagOpen", scriptWithMarkup,
                              u"<Button onClick={() => go()} disabled>Go</Button>"_s,
                              "[Button]tag [onClick]property [go]function [disabled]property [Go]type [Button]tag"},
                    TokenCase{"LessThanInsideAnOpenTag", scriptWithMarkup, u"<a b=<c>"_s,
                              "[a]tag [b]property [c]property"}),
    CaseName());

// In plain markup the text before "<" does not matter, so "a<b>" holds a tag where the script
// table would see a comparison. A space or a digit after "<" still opens none. "DOCTYPE" is no tag
// either and becomes a constant by the rule for capitals. A hyphen is part of an attribute name
// but a colon is not: "svg:x" gives two properties.
INSTANTIATE_TEST_SUITE_P(
    Markup, Tokenize,
    testing::Values(TokenCase{"CommentAndAnchor", markup, u"<!-- note --><a href=\"https://x\">link</a>"_s,
                              "[<!-- note -->]comment [a]tag [href]property [\"https://x\"]string [a]tag"},
                    TokenCase{"Doctype", markup, u"<!DOCTYPE html>"_s, "[DOCTYPE]constant"},
                    TokenCase{"HyphenatedAttributes", markup, u"<my-widget data-id='1' svg:x>"_s,
                              "[my-widget]tag [data-id]property ['1']string [svg]property [x]property"},
                    TokenCase{"NoLookBackInHtml", markup, u"a<b>"_s, "[b]tag"},
                    TokenCase{"LessThanBeforeSpaceOrDigit", markup, u"1 < 2 <3"_s, "[1]number [2]number [3]number"},
                    TokenCase{"UnclosedComment", markup, u"<!-- open\n<p>"_s, "[<!-- open\n<p>]comment"}),
    CaseName());

// In these rows "#" opens a comment at the start of a line or after white space, not inside a
// word, so "$#x" and "a#b" stay plain. Keywords are looked up before the rule for capitals: "FROM"
// is a keyword, while "PATH", which is not listed, becomes a constant. In PHP the dollar sign
// belongs to the word, which keeps "$this" from matching the constant "this". A keyword before a
// parenthesis, such as "fn(", stays a keyword and does not turn into a call.
INSTANTIATE_TEST_SUITE_P(
    HashComments, Tokenize,
    testing::Values(
        TokenCase{"PythonFunction", python, u"# c\ndef load(self):\n    return None"_s,
                  "[# c]comment [def]keyword [load]function [self]constant [return]keyword [None]constant"},
        TokenCase{"PythonTripleQuotes", python, u"x = '''doc\nstring''' # end"_s,
                  "['''doc\nstring''']string [# end]comment"},
        TokenCase{"PythonDecorator", python, u"@cached\nclass Foo:"_s, "[@cached]keyword [class]keyword [Foo]type"},
        TokenCase{"HashAfterTab", python, u"x\t# t"_s, "[# t]comment"},
        TokenCase{"ShellHashInsideWords", shell, u"echo $#x a#b # real"_s, "[# real]comment"},
        TokenCase{"ShellWords", shell, u"if [ -f x ]; then\n  export PATH=\"$HOME/bin\"\nfi"_s,
                  "[if]keyword [then]keyword [export]keyword [PATH]constant [\"$HOME/bin\"]string [fi]keyword"},
        TokenCase{"Dockerfile", shell, u"FROM debian\nRUN make"_s, "[FROM]keyword [RUN]keyword"},
        TokenCase{"RubyMethod", ruby, u"def hello?\n  puts \"hi\" # say\nend"_s,
                  "[def]keyword [hello]function [\"hi\"]string [# say]comment [end]keyword"},
        TokenCase{"PhpBothMarkers", php, u"<?php // a\n# b\necho $x; a#b"_s,
                  "[// a]comment [# b]comment [echo]keyword"},
        TokenCase{"PhpDollarNamesAreWords", php, u"$this->name; fn($y) => 1"_s, "[fn]keyword [1]number"}),
    CaseName());

// Quotes differ by table: Go takes 'x' as a string, but Rust does not, since the lifetime in
// "<'a>" would otherwise open a string and swallow the code after it. A parenthesis right after a
// name wins over the capital letter, so "Point(" is a function and not a type. The "h" of
// "stdio.h" is a property because it follows a dot. The mixed-case "Select" gets no token in SQL,
// not even as a type.
INSTANTIATE_TEST_SUITE_P(
    OtherLanguages, Tokenize,
    testing::Values(
        TokenCase{"GoRawString", go, u"package main\nfunc main() { s := `raw\nline` }"_s,
                  "[package]keyword [func]keyword [main]function [`raw\nline`]string"},
        TokenCase{"GoRune", go, u"r := 'x'"_s, "['x']string"},
        TokenCase{"RustLifetimeIsNoString", rust, u"fn f<'a>(x: &'a str) -> Vec<i32>"_s,
                  "[fn]keyword [f]function [Vec]type"},
        TokenCase{"JvmAnnotationAndTripleQuotes", jvm, u"@Override\nfun greet(name: String) = \"\"\"\nHi\n\"\"\""_s,
                  "[@Override]keyword [fun]keyword [greet]function [String]type [\"\"\"\nHi\n\"\"\"]string"},
        TokenCase{"JvmCallBeforeType", jvm, u"data class Point(val x: Int)"_s,
                  "[data]keyword [class]keyword [Point]function [val]keyword [Int]type"},
        TokenCase{"CFamilyInclude", cFamily, u"#include <stdio.h>\nint main(void) { return NULL; } // done"_s,
                  "[include]keyword [h]property [int]keyword [main]function [void]keyword [return]keyword "
                  "[NULL]constant [// done]comment"},
        TokenCase{"CFamilyCharacters", cFamily, u"c = '\\'' + 'a'"_s, "['\\'']string ['a']string"},
        TokenCase{"SqlBothCases", sql, u"SELECT name FROM t WHERE id = 1; -- note\nselect Select MAX_ROWS null"_s,
                  "[SELECT]keyword [FROM]keyword [WHERE]keyword [1]number [-- note]comment [select]keyword "
                  "[MAX_ROWS]constant [null]constant"}),
    CaseName());

// A colon turns the name or string before it into a property. In JSON white space may stand
// between them, as in "n" :null, and a string with no colon after it stays a string. In YAML and
// CSS the colon must be followed by white space or the end of the text: "url:" is a key, but
// "https:" before a slash and the "a" of "a:hover" are not. Hyphens belong to such names, so
// "max-size" is one property.
INSTANTIATE_TEST_SUITE_P(
    Keys, Tokenize,
    testing::Values(TokenCase{"JsonMembers", json, u"{\"name\": \"x\", \"ok\": true, \"n\" :null, \"v\": 1.5e3}"_s,
                              "[\"name\"]property [\"x\"]string [\"ok\"]property [true]constant [\"n\"]property "
                              "[null]constant [\"v\"]property [1.5e3]number"},
                    TokenCase{"JsonStringAtTheEnd", json, u"[\"a\""_s, "[\"a\"]string"},
                    TokenCase{"YamlKeys", yaml, u"key: value\nurl: https://x.io\n- item # c\nflag: yes\nend:"_s,
                              "[key]property [url]property [io]property [# c]comment [flag]property [yes]keyword "
                              "[end]property"},
                    TokenCase{"YamlHyphenatedKey", yaml, u"max-size: 1\nlist- x"_s, "[max-size]property [1]number"},
                    TokenCase{"YamlQuotedKey", yaml, u"'a b':\t1"_s, "['a b']property [1]number"},
                    TokenCase{"CssRule", css,
                              u"@media (max-width: 600px) {\n  a:hover { font-size: 12px; color: red !important }\n}"_s,
                              "[@media]keyword [max-width]property [600px]number [font-size]property [12px]number "
                              "[color]property [important]keyword"},
                    TokenCase{"CssHasNoLineComments", css, u"a // b\n/* c */ content: 'x';"_s,
                              "[/* c */]comment [content]property ['x']string"},
                    TokenCase{"StyleSheetLineComments", styleSheets, u"// note\n@font-face"_s,
                              "[// note]comment [@font-face]keyword"}),
    CaseName());

TEST(Tokenize, CountsUtf16UnitsAcrossSurrogatePairs)
{
    const QString text = u"let 😀x = \"😀\" // 😀\n𝐀bc"_s;
    // Offsets and lengths count UTF-16 units, and each emoji takes two. The first one sits at 4
    // and 5, which puts the opening quote at 10 instead of 9. The string is 4 long: two quotes and
    // one pair. The type on the second line is 4 long as well, because its first letter is also a
    // pair.
    const QList<Syntax::Token> expected = {
        {{0, 3}, SyntaxKind::keyword},
        {{10, 4}, SyntaxKind::string},
        {{15, 5}, SyntaxKind::comment},
        {{21, 4}, SyntaxKind::type},
    };
    EXPECT_EQ(Syntax::tokenize(text, swift()), expected);
}

TEST(Tokenize, HandsMarkdownToTheMarkdownTokenizer)
{
    const QString text = u"# Title\n- item with `code`\nlet x = true"_s;
    const QList<Syntax::Token> tokens = Syntax::tokenize(text, markdown());
    // Equality alone would also hold if both calls returned nothing, so the next check pins down
    // the actual tokens. The last line of the text looks like code but gets no token.
    EXPECT_EQ(tokens, MarkdownTokenizer::tokenize(text));
    EXPECT_EQ(renderTokens(text, tokens), "[# Title]keyword [- ]tag [`code`]string");
}

} // namespace
