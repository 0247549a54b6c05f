#include "editor/auto_indent.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A text with "|" for the caret, or "[" and "]" around a selection.
struct Marked {
    QString text;
    TextRange selection;
};

Marked marked(QString text)
{
    if (const qsizetype caret = text.indexOf(u'|'); caret >= 0) {
        text.remove(caret, 1);
        return {text, {caret, 0}};
    }
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']');
    text.remove(close, 1);
    text.remove(open, 1);
    return {text, {open, close - open - 1}};
}

// The text after an edit, "|" at its caret.
QString applied(const QString& text, TextRange range, const QString& replacement, qsizetype caret)
{
    QString result = text;
    result.replace(range.location, range.length, replacement);
    return result.insert(caret, u'|');
}

TEST(AutoIndent, IndentUnit)
{
    struct Case {
        const char* name;
        QString text;
        QString unit;
    };
    QString firstLinesTwo;
    for (int line = 0; line < 2500; ++line)
        firstLinesTwo += u"a\n  b\n"_s;
    for (int line = 0; line < 100; ++line)
        firstLinesTwo += u"a\n\tb\n\t\tc\n"_s;
    const QList<Case> cases = {
        {"tabs only", u"a\n\tb\n\t\tc\n"_s, u"\t"_s},
        {"tabs tie spaces", u"a\n\tb\nc\n  d\n"_s, u"  "_s},
        {"nothing indented", u"a\nb\n"_s, u"    "_s},
        {"two and four tie", u"a\n  b\nc\n    d\n"_s, u"  "_s},
        {"step of nine not counted", u"a\n         b\n"_s, u"    "_s},
        {"tab line sets previous", u"\tb\n  c\n"_s, u" "_s},
        {"first 5000 lines only", firstLinesTwo, u"  "_s},
    };
    for (const Case& each : cases)
        EXPECT_EQ(AutoIndent::indentUnit(each.text), each.unit) << each.name;
}

TEST(AutoIndent, NewlineTabAndClosingBracket)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
    };
    const QList<Case> newlines = {
        {"split pair", u"    f(|)"_s, u"    f(\n        |\n    )"_s},
        {"split pair over blanks", u"f(|  )"_s, u"f(\n    |\n)"_s},
        {"deeper after brace and blank", u"if {  |"_s, u"if {  \n    |"_s},
        {"carry indentation", u"  a|"_s, u"  a\n  |"_s},
        {"caret inside the blanks", u"  |  a"_s, u"  \n  |a"_s},
        {"colon without the flag", u"if x:|"_s, u"if x:\n|"_s},
    };
    for (const Case& each : newlines) {
        const Marked input = marked(each.before);
        const AutoIndent::Edit edit =
            AutoIndent::newline(input.text, input.selection, u"    ", AutoIndent::AfterColon::keepIndent);
        EXPECT_EQ(applied(input.text, edit.range, edit.replacement, edit.caret), each.after) << each.name;
    }
    const Marked colon = marked(u"if x:|"_s);
    const AutoIndent::Edit deeper =
        AutoIndent::newline(colon.text, colon.selection, u"    ", AutoIndent::AfterColon::indent);
    EXPECT_EQ(applied(colon.text, deeper.range, deeper.replacement, deeper.caret), u"if x:\n    |"_s);

    const QList<Case> tabs = {
        {"column six", u"abcdef|"_s, u"abcdef  |"_s},
        {"column eight", u"abcdefgh|"_s, u"abcdefgh    |"_s},
        {"blank line", u"|"_s, u"    |"_s},
    };
    for (const Case& each : tabs) {
        const Marked input = marked(each.before);
        const auto edit = AutoIndent::tab(input.text, input.selection, u"    ");
        ASSERT_TRUE(edit) << each.name;
        EXPECT_EQ(applied(input.text, edit->range, edit->replacement, edit->caret), each.after) << each.name;
    }
    EXPECT_EQ(AutoIndent::tab(u"ab", {0, 0}, u"\t"), std::nullopt);

    const auto fourSpaces = [] { return u"    "_s; };
    const QList<Case> closers = {
        {"to the opener's line", u"    f {\n        a\n        |"_s, u"    f {\n        a\n    }|"_s},
        {"no opener: one unit less", u"a\n        |"_s, u"a\n    }|"_s},
    };
    for (const Case& each : closers) {
        const Marked input = marked(each.before);
        const auto edit = AutoIndent::closingBracket(u"}", input.text, input.selection, fourSpaces);
        ASSERT_TRUE(edit) << each.name;
        EXPECT_EQ(applied(input.text, edit->range, edit->replacement, edit->caret), each.after) << each.name;
    }
    const Marked already = marked(u"    f {\n    |"_s);
    EXPECT_EQ(AutoIndent::closingBracket(u"}", already.text, already.selection, fourSpaces), std::nullopt);
}

TEST(AutoIndent, PairsStepOverAndDeletion)
{
    const QSet<QChar> quotes{u'"', u'\''};
    struct Case {
        const char* name;
        QString typed;
        QString before;
        // Empty when the function answers none.
        QString after;
    };
    const QList<Case> cases = {
        {"before a word", u"("_s, u"|x"_s, QString()},
        {"before a closer", u"("_s, u"|)"_s, u"(|))"_s},
        {"at the end", u"("_s, u"f|"_s, u"f(|)"_s},
        {"quote after a letter", u"\""_s, u"a|"_s, QString()},
        {"quote after a digit", u"\""_s, u"1|"_s, QString()},
        {"quote after an underscore", u"\""_s, u"_|"_s, QString()},
        {"quote after a backslash", u"\""_s, u"\\|"_s, QString()},
        {"quote after the same quote", u"\""_s, u"\"|"_s, QString()},
        {"quote after a space", u"\""_s, u"a = |"_s, u"a = \"|\""_s},
        {"quote with an odd count before", u"\""_s, u"\" |"_s, QString()},
        {"type over a balanced closer", u")"_s, u"f(|)"_s, u"f()|"_s},
        {"unbalanced closer", u")"_s, u"f((|)"_s, QString()},
        {"type over an even quote", u"\""_s, u"\"a|\""_s, u"\"a\"|"_s},
        {"odd quote count", u"\""_s, u"\"a|\"\""_s, QString()},
        {"wrap a selection", u"("_s, u"[word]"_s, u"(|word)"_s},
        {"not a pair", u"x"_s, u"|"_s, QString()},
    };
    for (const Case& each : cases) {
        const Marked input = marked(each.before);
        const auto edit = AutoIndent::pairing(each.typed, input.text, input.selection, quotes);
        if (each.after.isEmpty()) {
            EXPECT_EQ(edit, std::nullopt) << each.name;
            continue;
        }
        ASSERT_TRUE(edit) << each.name;
        EXPECT_EQ(applied(input.text, edit->range, edit->replacement, edit->selection.location), each.after)
            << each.name;
    }
    const auto wrapped = AutoIndent::pairing(u"(", u"word", {0, 4}, quotes);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->selection, (TextRange{1, 4}));
    EXPECT_EQ(AutoIndent::pairing(u"\"", u"", {0, 0}, {}), std::nullopt);

    EXPECT_EQ(AutoIndent::stepOver(u"f(a)", {3, 0}), 4);
    EXPECT_EQ(AutoIndent::stepOver(u"  )", {2, 0}), std::nullopt);

    EXPECT_EQ(AutoIndent::deletePair(u"()", {1, 0}, quotes), (LineEdits::Edit{{0, 2}, QString(), {0, 0}}));
    EXPECT_EQ(AutoIndent::deletePair(u"''", {1, 0}, quotes), (LineEdits::Edit{{0, 2}, QString(), {0, 0}}));
    EXPECT_EQ(AutoIndent::deletePair(u"(]", {1, 0}, quotes), std::nullopt);
    EXPECT_EQ(AutoIndent::deletePair(u"''", {1, 0}, {}), std::nullopt);
}

} // namespace
