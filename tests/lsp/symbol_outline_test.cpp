#include "lsp/symbol_outline.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Symbol = SymbolOutline::Symbol;

QList<Symbol> outlineOf(const QString& text, const char16_t* path)
{
    return buildSymbolOutline(text, SyntaxLanguage::forPath(path).value());
}

// Names after declaration keywords, in text order, with their lines and
// columns; what only looks like a declaration gives nothing.
TEST(SymbolOutline, ListsDeclaredNames)
{
    const struct {
        const char16_t* path;
        QString text;
        QList<Symbol> symbols;
    } cases[] = {
        {u"a.go", u""_s, {}},
        {u"a.go",
         u"type Point struct {\n    x int\n}\n\tfunc area() {}\ntype Handler func(int)\n"_s,
         {{u"Point"_s, SyntaxKind::type, 1, {5, 5}},
          {u"area"_s, SyntaxKind::function, 4, {6, 4}},
          {u"Handler"_s, SyntaxKind::type, 5, {5, 7}}}},
        // "(" right after the keyword, a line break before the name, the end
        // of the text, a name starting with a digit or "$": nothing.
        {u"a.ts", u"function(x) {}\nclass\nFoo {}\nfunction 9lives() {}\nfunction $x() {}\nclass"_s, {}},
        {u"a.ts",
         u"class A$b { } function f(){}  // class Hidden\nconst s = \"function nope\";"_s,
         {{u"A$b"_s, SyntaxKind::type, 1, {6, 3}}, {u"f"_s, SyntaxKind::function, 1, {23, 1}}}},
        // A name ends before a character outside the Basic Multilingual Plane.
        {u"a.py", u"def naïve😀x():\n    pass\n"_s, {{u"naïve"_s, SyntaxKind::function, 1, {4, 5}}}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(outlineOf(each.text, each.path), each.symbols) << each.text.toStdString();
}

// Markdown lists its headings that start in the first column, whole lines
// with their leading "#"s and blanks taken off.
TEST(SymbolOutline, ListsMarkdownHeadings)
{
    const QString text = u"# Title #\ntext\n  ## indented\n```\n# not a heading\n```\n#\n### Last\n"_s;
    const QList<Symbol> symbols = outlineOf(text, u"notes.md");
    const QList<Symbol> expected{{u"Title #"_s, SyntaxKind::keyword, 1, {0, 9}},
                                 {u""_s, SyntaxKind::keyword, 7, {0, 1}},
                                 {u"Last"_s, SyntaxKind::keyword, 8, {0, 8}}};
    EXPECT_EQ(symbols, expected);
    EXPECT_EQ(symbols.first().id(), u"1:0"_s);
}

TEST(SymbolOutline, FindsTheLineOfAnOffset)
{
    const QList<qsizetype> starts{0, 4, 9};
    const struct {
        qsizetype offset;
        qsizetype line;
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {50, 2}};
    for (const auto& each : cases)
        EXPECT_EQ(SymbolOutline::lineIndex(each.offset, starts), each.line) << each.offset;
    EXPECT_EQ(SymbolOutline::lineIndex(7, {0}), 0);
}

} // namespace
