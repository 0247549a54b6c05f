#include "editor/diff_blocks.h"
#include "editor/editor_buffer.h"
#include "editor/editor_marks.h"
#include "editor/issue_range.h"
#include "editor/text_rows.h"
#include "editor_fixture.h"
#include "text/grapheme_bounds.h"
#include "text/syntax_language.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace Qt::StringLiterals;

namespace {

// The marks of a text unchanged from its base, as the editor's model keeps
// them, the rows one to a line.
struct TextMarks {
    DiffEditorStyle style = ShownEditor::style();
    EditorBuffer buffer;
    TextRows rows{buffer};
    TextLines base;
    UnifiedDiff diff;
    DiffBlocks blocks{{style, buffer, rows, base, diff}};
    EditorMarks marks{{buffer, diff, blocks}};

    explicit TextMarks(const QString& text) : base(text)
    {
        buffer.reset(text);
        blocks.measure();
    }
};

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
    for (const MarksCase& example : cases) {
        SCOPED_TRACE(example.name);
        TextMarks text(example.text);
        text.buffer.select({example.anchor, example.position});
        text.marks.refreshOccurrences(example.css ? SyntaxLanguage::forPath(u"a.css")->hyphens : Hyphens::split);
        EXPECT_EQ(text.marks.occurrences(), example.occurrences);
        EXPECT_EQ(text.marks.bracketPair(), example.brackets);
    }
}

// A click on a word paints rounded marks behind its places; moving away
// takes them off. A text too long to search gets no marks at all.
TEST(EditorMarks, ClickPaintsTheWordsOtherPlaces)
{
    ShownEditor editor;
    editor.load(u"value\nnothing\nvalue\n"_s, u"value\nnothing\nvalue\n"_s);
    UnifiedTextView& text = editor.text();
    const DiffEditorView& view = editor.view();
    const double lineHeight = view.style().lineHeight;
    const auto place = [&](qsizetype from, qsizetype to, qsizetype line) {
        return QRect(int(text.xOfOffset(from)), int(view.textView().blocks().lineTop(line)),
                     int(text.xOfOffset(to) - text.xOfOffset(from)), int(lineHeight));
    };
    const QRect second = place(14, 19, 2);
    const QList<QRect> places{place(0, 5, 0), place(6, 13, 1), second};
    const QColor mark = blended(view.style().background, view.style().occurrence);
    // Which of the lines' words are painted with a mark.
    const auto marked = [&] {
        const QImage image = text.viewport()->grab().toImage();
        QList<bool> painted;
        for (const QRect& each : places)
            painted.append(paintsColour(image, each, mark));
        return painted;
    };
    auto click = [&](qsizetype offset, qsizetype line) {
        QTest::mouseClick(
            text.viewport(), Qt::LeftButton, {},
            QPoint(int(text.xOfOffset(offset)), int(view.textView().blocks().lineTop(line) + lineHeight / 2)));
    };
    click(8, 1);
    EXPECT_EQ(marked(), (QList<bool>{false, false, false}));
    const QImage before = text.viewport()->grab().toImage().copy(second);
    click(2, 0);
    ASSERT_EQ(text.buffer().selection().range(), (TextRange{2, 0}));
    EXPECT_EQ(marked(), (QList<bool>{true, false, true}));
    EXPECT_NE(text.viewport()->grab().toImage().copy(second), before);
    click(8, 1);
    EXPECT_EQ(marked(), (QList<bool>{false, false, false}));
    EXPECT_EQ(text.viewport()->grab().toImage().copy(second), before);

    const QString huge = QString(400000, u' ') + u"value value"_s;
    editor.load(huge, huge);
    editor.caret(400002);
    text.ensureVisible(400011);
    EXPECT_FALSE(paintsColour(text.viewport()->grab().toImage(), text.viewport()->rect(), mark));
}

TEST(EditorMarks, IssueRanges)
{
    using Severity = SyntaxIssue::Severity;
    const QString text = u"  call(name_1 + x);\n\nend\nx = e\u0301\u0301;"_s;
    const QList<qsizetype> starts{0, 20, 21, 25};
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
        {"a lone combining mark takes its letter", {4, 6, {}, Severity::error, 4, 7}, TextRange{29, 3}},
        {"a column on a combining mark takes its letter", {4, 7, {}, Severity::error, {}, {}}, TextRange{29, 3}},
        {"a line that does not exist", {5, 1, {}, Severity::error, {}, {}}, std::nullopt},
        {"line zero", {0, 1, {}, Severity::error, {}, {}}, std::nullopt},
    };
    for (const IssueCase& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(issueRange(example.issue, text, starts, GraphemeBounds(text)), example.range);
    }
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
    // The marks the editor paints from, given the same findings.
    TextMarks marks(text);
    marks.marks.setIssues(issues);
    EXPECT_EQ(marks.marks.underlines(), (QList<EditorMarks::Underline>{{{0, 20}, SyntaxIssue::Severity::warning},
                                                                       {{21, 4}, SyntaxIssue::Severity::error},
                                                                       {{31, 4}, SyntaxIssue::Severity::error}}));
    using Kind = RulerMark::Kind;
    QList<Kind> ticks;
    for (const RulerMark& mark : marks.marks.rulerMarks(editor.text().visibleHeight()))
        if (mark.kind == Kind::error || mark.kind == Kind::warning)
            ticks.append(mark.kind);
    EXPECT_EQ(ticks, (QList<Kind>{Kind::warning, Kind::error, Kind::error}));
    // On the ruler the two errors' ticks stand at their two lines.
    EXPECT_EQ(editor.rulerRuns(2, view.style().error).size(), 2);

    // Each row paints the runs that reach it: the error on the last line.
    UnifiedTextView& textView = editor.text();
    textView.scrollTo({0, 0});
    const QImage image = textView.viewport()->grab().toImage();
    const int lastTop = int(view.textView().blocks().lineTop(2));
    const auto error = colourColumns(image, lastTop, lastTop + int(view.style().lineHeight), view.style().error);
    ASSERT_TRUE(error);
    EXPECT_NEAR(error->first, textView.xOfOffset(31), 2);
}

// A line far wider than the view paints the underlines in sight where their
// text is, one that starts out of sight to the left included, when it is
// scrolled to its end.
TEST(EditorMarks, UnderlinesOfAWideLineShowWhereItIsScrolledTo)
{
    ShownEditor editor;
    const QString text = QString(3000, u'a') + u"\nfine\n"_s;
    editor.load(text, text);
    const DiffEditorStyle& style = editor.view().style();
    editor.proxy.showIssues({{1, 11, u"long"_s, SyntaxIssue::Severity::error, 1, 2981},
                             {1, 2991, u"late"_s, SyntaxIssue::Severity::warning, 1, 2996}});
    UnifiedTextView& textView = editor.text();
    textView.ensureVisible(3000);
    const QImage image = textView.viewport()->grab().toImage();
    const int top = int(editor.view().textView().blocks().lineTop(0));
    const int bottom = top + int(style.lineHeight);
    const auto error = colourColumns(image, top, bottom, style.error);
    const auto warning = colourColumns(image, top, bottom, style.warning);
    ASSERT_TRUE(error);
    ASSERT_TRUE(warning);
    EXPECT_LT(error->second, warning->first);
    EXPECT_GT(error->second - error->first, 2 * (warning->second - warning->first))
        << "the error runs in from out of sight";
}

// Columns count UTF-16 units, so emoji before an issue do not push its line
// off its word; an error over a warning on the same span shows the error.
TEST(EditorMarks, UnderlinesLandOnTheirWordsAfterEmoji)
{
    ShownEditor editor;
    const QString text = u"\U0001F600\U0001F600 bad_name = 1;\nfine line\n"_s;
    editor.load(text, text);
    const DiffEditorStyle& style = editor.view().style();
    const QList<SyntaxIssue> issues{{1, 6, u"warned"_s, SyntaxIssue::Severity::warning, {}, {}},
                                    {1, 6, u"unknown"_s, SyntaxIssue::Severity::error, {}, {}},
                                    {2, 6, u"odd"_s, SyntaxIssue::Severity::warning, {}, {}}};
    editor.proxy.showIssues(issues);
    const DiffEditorView& view = editor.view();
    TextMarks marks(text);
    marks.marks.setIssues(issues);
    EXPECT_EQ(marks.marks.underlines(), (QList<EditorMarks::Underline>{{{5, 8}, SyntaxIssue::Severity::warning},
                                                                       {{24, 4}, SyntaxIssue::Severity::warning},
                                                                       {{5, 8}, SyntaxIssue::Severity::error}}));
    UnifiedTextView& textView = editor.text();
    textView.scrollTo({0, 0});
    const QImage image = textView.viewport()->grab().toImage();
    const double lineHeight = style.lineHeight;
    const int firstTop = int(view.textView().blocks().lineTop(0));
    const int secondTop = int(view.textView().blocks().lineTop(1));
    const auto error = colourColumns(image, firstTop, firstTop + int(lineHeight), style.error);
    ASSERT_TRUE(error);
    EXPECT_NEAR(error->first, textView.xOfOffset(5), 2);
    EXPECT_NEAR(error->second, textView.xOfOffset(13), 3);
    EXPECT_EQ(colourColumns(image, firstTop, firstTop + int(lineHeight), style.warning), std::nullopt);
    const auto warning = colourColumns(image, secondTop, secondTop + int(lineHeight), style.warning);
    ASSERT_TRUE(warning);
    EXPECT_NEAR(warning->first, textView.xOfOffset(24), 2);
    EXPECT_EQ(colourColumns(image, secondTop, secondTop + int(lineHeight), style.error), std::nullopt);
}

} // namespace
