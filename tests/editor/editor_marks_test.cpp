#include "editor/issue_range.h"
#include "editor_fixture.h"
#include "text/syntax_language.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace Qt::StringLiterals;

namespace {

struct MarksCase {
    const char* name;
    QString text;
    qsizetype anchor;
    qsizetype position;
    bool css;
    QList<TextRange> occurrences;
    QList<TextRange> brackets;
};

// What the editor marks for a caret or selection, set as a click or a drag
// would: the word's other places and the bracket pair.
TEST(EditorMarks, OccurrencesAndBracketPairs)
{
    const QString farParen = u"([]"_s + QString(50000, u'x') + u")"_s;
    const QList<MarksCase> cases{
        {"caret after a word marks it, not longer names",
         u"count = count + counter;"_s,
         5,
         5,
         false,
         {{0, 5}, {8, 5}},
         {}},
        {"digits only mark nothing", u"x = 42 + 42"_s, 5, 5, false, {}, {}},
        {"a letter and a digit are a name", u"a1 = a1 + 1"_s, 1, 1, false, {{0, 2}, {5, 2}}, {}},
        {"a word that stands once", u"once and more"_s, 2, 2, false, {}, {}},
        {"a one-letter word", u"a + a"_s, 1, 1, false, {}, {}},
        {"hyphens join words", u"font-size: font-size;"_s, 6, 6, true, {{0, 9}, {11, 9}}, {}},
        {"without hyphens the part after the dash", u"font-size: font-size;"_s, 6, 6, false, {{5, 4}, {16, 4}}, {}},
        {"a double dash ends a hyphenated word going forward", u"ab--cd ab--cd"_s, 0, 0, true, {}, {}},
        {"going backward a run of dashes is taken in", u"ab--cd ab--cd"_s, 11, 11, true, {{0, 6}, {7, 6}}, {}},
        {"a letter of another script is no boundary", u"\u00e9word word"_s, 7, 7, false, {{1, 4}, {6, 4}}, {}},
        {"one whole selected name", u"count = count + counter;"_s, 8, 13, false, {{0, 5}, {8, 5}}, {}},
        {"part of a name", u"count = count + counter;"_s, 8, 11, false, {}, {}},
        {"a selection of 101 units", QString(101, u'a') + u" "_s + QString(101, u'a'), 0, 101, false, {}, {}},
        {"the closer before the caret wins", u"f(a)(b)"_s, 4, 4, false, {}, {{1, 1}, {3, 1}}},
        {"other kinds are ignored", u"([)]"_s, 1, 1, false, {}, {{0, 1}, {2, 1}}},
        {"a selection pairs no brackets", u"f(a)"_s, 1, 2, false, {}, {}},
        {"a partner out of reach, then the unit at the caret", farParen, 1, 1, false, {}, {{1, 1}, {2, 1}}},
    };
    ShownEditor editor;
    for (const MarksCase& example : cases) {
        SCOPED_TRACE(example.name);
        std::optional<SyntaxLanguage> language;
        if (example.css)
            language = SyntaxLanguage::forPath(u"a.css");
        editor.load(example.text, example.text, language);
        editor.text().select({example.anchor, example.position});
        EXPECT_EQ(editor.view().occurrences(), example.occurrences);
        EXPECT_EQ(editor.view().bracketPair(), example.brackets);
    }
}

// A click on a word paints rounded marks behind its other places; moving
// away takes them off. A text too long to search gets no marks at all.
TEST(EditorMarks, ClickPaintsTheWordsOtherPlaces)
{
    ShownEditor editor;
    editor.load(u"value\nnothing\nvalue\n"_s, u"value\nnothing\nvalue\n"_s);
    UnifiedTextView& text = editor.text();
    const DiffEditorView& view = editor.view();
    const double lineHeight = view.style().lineHeight;
    const QRect second(int(text.xOfOffset(14)), int(view.textView().blocks().lineTop(2)),
                       int(text.xOfOffset(19) - text.xOfOffset(14)), int(lineHeight));
    auto click = [&](qsizetype offset, qsizetype line) {
        QTest::mouseClick(
            text.viewport(), Qt::LeftButton, {},
            QPoint(int(text.xOfOffset(offset)), int(view.textView().blocks().lineTop(line) + lineHeight / 2)));
    };
    click(8, 1);
    EXPECT_TRUE(view.occurrences().isEmpty());
    const QImage before = text.viewport()->grab().toImage().copy(second);
    click(2, 0);
    ASSERT_EQ(text.buffer().selection().range(), (TextRange{2, 0}));
    EXPECT_EQ(view.occurrences(), (QList<TextRange>{{0, 5}, {14, 5}}));
    EXPECT_NE(text.viewport()->grab().toImage().copy(second), before);
    click(8, 1);
    EXPECT_TRUE(view.occurrences().isEmpty());
    EXPECT_EQ(text.viewport()->grab().toImage().copy(second), before);

    const QString huge = QString(400000, u' ') + u"value value"_s;
    editor.load(huge, huge);
    editor.caret(400002);
    EXPECT_TRUE(editor.view().occurrences().isEmpty());
}

TEST(EditorMarks, IssueRanges)
{
    using Severity = SyntaxIssue::Severity;
    const QString text = u"  call(name_1 + x);\n\nend"_s;
    const QList<qsizetype> starts{0, 20, 21};
    struct IssueCase {
        const char* name;
        SyntaxIssue issue;
        std::optional<TextRange> range;
    };
    const QList<IssueCase> cases{
        {"an exact span", {1, 3, {}, Severity::error, 1, 7}, TextRange{2, 4}},
        {"a span over two lines", {1, 15, {}, Severity::error, 3, 2}, TextRange{14, 8}},
        {"the line from its first non-blank", {1, {}, {}, Severity::error, {}, {}}, TextRange{2, 17}},
        {"a column in a name runs to its end", {1, 10, {}, Severity::error, {}, {}}, TextRange{9, 4}},
        {"a column on punctuation is one unit", {1, 7, {}, Severity::error, {}, {}}, TextRange{6, 1}},
        {"a column past the end takes the last unit", {1, 90, {}, Severity::error, {}, {}}, TextRange{18, 1}},
        {"an end line before the line falls back", {3, 2, {}, Severity::error, 1, 1}, TextRange{22, 2}},
        {"an empty line", {2, {}, {}, Severity::error, {}, {}}, std::nullopt},
        {"a line that does not exist", {4, 1, {}, Severity::error, {}, {}}, std::nullopt},
        {"line zero", {0, 1, {}, Severity::error, {}, {}}, std::nullopt},
    };
    for (const IssueCase& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(issueRange(example.issue, text, starts), example.range);
    }
}

// The horizontal extent of the pixels of one colour in a band of rows of
// the text view's picture; none when the colour is not there.
std::optional<std::pair<int, int>> marksColourSpan(const QImage& image, int top, int bottom, const QColor& colour)
{
    std::optional<std::pair<int, int>> span;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                span = span ? std::pair{std::min(span->first, x), std::max(span->second, x)} : std::pair{x, x};
    return span;
}

// A server may report thousands of findings on one line: its underlines of
// one severity are one run where they overlap or touch, and its ticks on the
// ruler one for each pixel and severity, so what is painted does not grow
// with them.
TEST(EditorMarks, ManyFindingsPaintAsFewUnderlinesAndTicks)
{
    ShownEditor editor;
    const QString text = u"aaaaaaaaaaaaaaaaaaaa bbbb\nfine\nlast\n"_s;
    editor.load(text, text);
    QList<SyntaxIssue> issues;
    for (int round = 0; round < 200; ++round)
        for (int column = 1; column <= 20; ++column)
            issues.append({1, column, u"w"_s, SyntaxIssue::Severity::warning, 1, column + 1});
    issues.append({1, 22, u"e"_s, SyntaxIssue::Severity::error, 1, 24});
    issues.append({1, 23, u"e"_s, SyntaxIssue::Severity::error, 1, 26});
    issues.append({3, 1, u"e"_s, SyntaxIssue::Severity::error, 3, 5});
    editor.proxy.showIssues(issues);
    const DiffEditorView& view = editor.view();
    EXPECT_EQ(view.underlines(), (QList<DiffEditorView::Underline>{{{0, 20}, SyntaxIssue::Severity::warning},
                                                                   {{21, 4}, SyntaxIssue::Severity::error},
                                                                   {{31, 4}, SyntaxIssue::Severity::error}}));
    using Kind = OverviewRuler::Mark::Kind;
    QList<Kind> ticks;
    for (const OverviewRuler::Mark& mark : view.computeMarks())
        if (mark.kind == Kind::error || mark.kind == Kind::warning)
            ticks.append(mark.kind);
    EXPECT_EQ(ticks, (QList<Kind>{Kind::warning, Kind::error, Kind::error}));

    // Each row paints the runs that reach it: the error on the last line.
    UnifiedTextView& textView = editor.text();
    textView.scrollTo({0, 0});
    const QImage image = textView.viewport()->grab().toImage();
    const int lastTop = int(view.textView().blocks().lineTop(2));
    const auto error = marksColourSpan(image, lastTop, lastTop + int(view.style().lineHeight), view.style().error);
    ASSERT_TRUE(error);
    EXPECT_NEAR(error->first, textView.xOfOffset(31), 2);
}

// Columns count UTF-16 units, so emoji before an issue do not push its line
// off its word; an error over a warning on the same span shows the error.
TEST(EditorMarks, UnderlinesLandOnTheirWordsAfterEmoji)
{
    ShownEditor editor;
    const QString text = u"\U0001F600\U0001F600 bad_name = 1;\nfine line\n"_s;
    editor.load(text, text);
    const DiffEditorStyle& style = editor.view().style();
    editor.proxy.showIssues({{1, 6, u"warned"_s, SyntaxIssue::Severity::warning, {}, {}},
                             {1, 6, u"unknown"_s, SyntaxIssue::Severity::error, {}, {}},
                             {2, 6, u"odd"_s, SyntaxIssue::Severity::warning, {}, {}}});
    const DiffEditorView& view = editor.view();
    EXPECT_EQ(view.underlines(), (QList<DiffEditorView::Underline>{{{5, 8}, SyntaxIssue::Severity::warning},
                                                                   {{24, 4}, SyntaxIssue::Severity::warning},
                                                                   {{5, 8}, SyntaxIssue::Severity::error}}));
    UnifiedTextView& textView = editor.text();
    textView.scrollTo({0, 0});
    const QImage image = textView.viewport()->grab().toImage();
    const double lineHeight = style.lineHeight;
    const int firstTop = int(view.textView().blocks().lineTop(0));
    const int secondTop = int(view.textView().blocks().lineTop(1));
    const auto error = marksColourSpan(image, firstTop, firstTop + int(lineHeight), style.error);
    ASSERT_TRUE(error);
    EXPECT_NEAR(error->first, textView.xOfOffset(5), 2);
    EXPECT_NEAR(error->second, textView.xOfOffset(13), 3);
    EXPECT_EQ(marksColourSpan(image, firstTop, firstTop + int(lineHeight), style.warning), std::nullopt);
    const auto warning = marksColourSpan(image, secondTop, secondTop + int(lineHeight), style.warning);
    ASSERT_TRUE(warning);
    EXPECT_NEAR(warning->first, textView.xOfOffset(24), 2);
    EXPECT_EQ(marksColourSpan(image, secondTop, secondTop + int(lineHeight), style.error), std::nullopt);
}

} // namespace
