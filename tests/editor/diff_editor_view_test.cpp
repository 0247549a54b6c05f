#include "editor/line_gutter.h"
#include "editor_fixture.h"
#include "support/case_name.h"
#include "support/wait_until.h"
#include "text/syntax_language.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Base and working text of one file: line b changed to B, a line added after c.
const QString pairBase = u"a\nb\nc\nd\n"_s;
const QString pairWorking = u"a\nB\nc\nnew\nd\n"_s;

QColor pixelAt(const QImage& image, QPointF point)
{
    return image.pixelColor(point.toPoint());
}

// The removed rows of the fixture pair stand between the working lines, in the
// removed colour, and the added lines below them in the added colour; the
// gutter numbers each row with its base or working number.
TEST(DiffEditorView, FixturePairShowsItsRemovedAndAddedLines)
{
    ShownEditor editor;
    editor.load(pairBase, pairWorking);
    DiffEditorView& view = editor.view();
    EXPECT_EQ(editor.hunks, (std::pair<int, std::optional<int>>{2, 0}));

    const double lineHeight = view.style().lineHeight;
    // Line "a", then the removed "b", then "B".
    EXPECT_EQ(view.textView().blocks().lineTop(0), 8);
    const QList<HunkFrame>& frames = view.textView().blocks().hunkFrames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(0).top, 8 + lineHeight);
    EXPECT_EQ(frames.at(0).removedTops, (QList<double>{8 + lineHeight, 8 + 2 * lineHeight}));
    EXPECT_EQ(view.textView().blocks().lineTop(1), 8 + 2 * lineHeight);
    EXPECT_EQ(frames.at(0).addedTop, view.textView().blocks().lineTop(1));
    EXPECT_EQ(frames.at(0).bottom, view.textView().blocks().lineBottom(1));
    // The added line after c replaces nothing: its removed block is empty.
    EXPECT_EQ(frames.at(1).removedTops, (QList<double>{view.textView().blocks().lineTop(3)}));
    EXPECT_EQ(frames.at(1).addedTop, view.textView().blocks().lineTop(3));
    EXPECT_EQ(frames.at(1).bottom, view.textView().blocks().lineBottom(3));

    editor.text().scrollTo({0, 0});
    const QImage text = editor.text().viewport()->grab().toImage();
    const double left = editor.text().width() - 30;
    const QColor background = view.style().background;
    auto blended = [&](const QColor& over) {
        const double alpha = over.alphaF();
        return QColor::fromRgbF(float(over.redF() * alpha + background.redF() * (1 - alpha)),
                                float(over.greenF() * alpha + background.greenF() * (1 - alpha)),
                                float(over.blueF() * alpha + background.blueF() * (1 - alpha)));
    };
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(near(pixelAt(text, {left, 8 + lineHeight * 0.5}), background));
    EXPECT_TRUE(near(pixelAt(text, {left, 8 + lineHeight * 1.5}), blended(view.style().removedRow)));
    EXPECT_TRUE(near(pixelAt(text, {left, 8 + lineHeight * 2.5}), blended(view.style().addedRow)));
    EXPECT_TRUE(near(pixelAt(text, {left, 8 + lineHeight * 3.5}), background));
    EXPECT_TRUE(near(pixelAt(text, {left, 8 + lineHeight * 4.5}), blended(view.style().addedRow)));
    // The removed text is drawn in its row, not only its ground.
    bool inked = false;
    for (int x = 10; x < 40 && !inked; ++x)
        for (int y = int(8 + lineHeight); y < int(8 + 2 * lineHeight) && !inked; ++y)
            inked = !near(text.pixelColor(x, y), blended(view.style().removedRow));
    EXPECT_TRUE(inked);
}

// The gutter's button takes the hunk back to the base; one undo brings the
// change again, one redo takes it back again.
TEST(DiffEditorView, TakeBackChangeRestoresTheBaseAsOneUndo)
{
    ShownEditor editor;
    editor.load(u"one\ntwo\nthree\nfour\n"_s, u"one\n2\n2b\nthree\nfour\nfive\n"_s);
    DiffEditorView& view = editor.view();
    ASSERT_EQ(editor.hunkCount(), 2);
    LineGutter& gutter = editor.gutter();
    const QPoint button(9, int(view.textView().blocks().hunkFrames().at(0).top - editor.text().scrollOrigin().y() + 5));
    ASSERT_EQ(gutter.hunkAt(button), 0);
    const int editsBefore = editor.edits;
    QTest::mouseClick(&gutter, Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(view.text(), u"one\ntwo\nthree\nfour\nfive\n"_s);
    EXPECT_EQ(editor.text().undoName(), u"Take Back Change"_s);
    EXPECT_EQ(editor.edits, editsBefore + 1);
    ASSERT_EQ(editor.hunkCount(), 1);

    // A hunk that only added lines loses them.
    editor.takeBack(0);
    EXPECT_EQ(view.text(), u"one\ntwo\nthree\nfour\n"_s);
    EXPECT_EQ(editor.hunkCount(), 0);

    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.text(), u"one\ntwo\nthree\nfour\nfive\n"_s);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.text(), u"one\n2\n2b\nthree\nfour\nfive\n"_s);
    ASSERT_EQ(editor.hunkCount(), 2);
    editor.key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(view.text(), u"one\ntwo\nthree\nfour\nfive\n"_s);
}

// A hunk that only removed lines comes back where they stood, also at the
// very top and in a text without a final line feed.
TEST(DiffEditorView, TakeBackChangePutsRemovedLinesBack)
{
    struct Case {
        QString base;
        QString working;
    };
    const QList<Case> cases = {
        {u"x\na\nb\n"_s, u"a\nb\n"_s},
        {u"a\nx\ny\nb"_s, u"a\nb"_s},
        {u"a\nb\nz\n"_s, u"a\nb\n"_s},
        {u"a\n"_s, u""_s},
    };
    for (const Case& each : cases) {
        ShownEditor editor;
        editor.load(each.base, each.working);
        ASSERT_EQ(editor.hunkCount(), 1) << each.base.toStdString();
        editor.takeBack(0);
        EXPECT_EQ(editor.view().text(), each.base);
    }
}

// A hunk that reaches the end of the text ends it as the base does, whatever
// final line feed the text has: the lines diff without it, so it is not part
// of any hunk. A hunk before the end leaves the text's own ending.
TEST(DiffEditorView, TakeBackChangeAtTheEndGivesTheBasesFinalLineFeed)
{
    struct Case {
        QString base;
        QString working;
        qsizetype hunk;
        QString expected;
    };
    const QList<Case> cases = {
        // Lines added after the last one.
        {u"a\nb\n"_s, u"a\nb\nyz"_s, 0, u"a\nb\n"_s},
        {u"a\nb\n"_s, u"a\nb\ny\nz\n"_s, 0, u"a\nb\n"_s},
        {u"a\nb"_s, u"a\nb\nyz"_s, 0, u"a\nb"_s},
        {u"a\nb"_s, u"a\nb\nyz\n"_s, 0, u"a\nb"_s},
        // The last line removed.
        {u"a\nb\n"_s, u"a\n"_s, 0, u"a\nb\n"_s},
        {u"a\nb\n"_s, u"a"_s, 0, u"a\nb\n"_s},
        {u"a\nb"_s, u"a"_s, 0, u"a\nb"_s},
        {u"a\nb"_s, u"a\n"_s, 0, u"a\nb"_s},
        // The last line changed.
        {u"a\nb\n"_s, u"a\nB\n"_s, 0, u"a\nb\n"_s},
        {u"a\nb\n"_s, u"a\nB"_s, 0, u"a\nb\n"_s},
        {u"a\nb"_s, u"a\nB"_s, 0, u"a\nb"_s},
        {u"a\nb"_s, u"a\nB\n"_s, 0, u"a\nb"_s},
        // Of two hunks, the last takes the base's ending back and the first
        // leaves the text's.
        {u"a\nb"_s, u"A\nb\nc\n"_s, 1, u"A\nb"_s},
        {u"a\nb"_s, u"A\nb\nc\n"_s, 0, u"a\nb\nc\n"_s},
        {u"a\nb\n"_s, u"A\nb"_s, 0, u"a\nb"_s},
    };
    for (const Case& each : cases) {
        ShownEditor editor;
        editor.load(each.base, each.working);
        ASSERT_GT(editor.hunkCount(), each.hunk) << each.working.toStdString();
        editor.takeBack(each.hunk);
        EXPECT_EQ(editor.view().text(), each.expected) << each.working.toStdString();
    }
}

// Removed lines above the first line push it down by their height; those
// after the last line make the text taller.
TEST(DiffEditorView, RemovedBlocksMakeRoomAtTheEdges)
{
    ShownEditor editor;
    editor.load(u"x\ny\na\nb"_s, u"a\nb"_s);
    DiffEditorView& view = editor.view();
    const double lineHeight = view.style().lineHeight;
    EXPECT_EQ(view.textView().blocks().hunkFrames().at(0).top, 8);
    EXPECT_EQ(view.textView().blocks().lineTop(0), 8 + 2 * lineHeight);

    editor.load(u"a\nb\nx\ny\nz"_s, u"a\nb"_s);
    EXPECT_EQ(view.textView().blocks().lineTop(0), 8);
    EXPECT_EQ(view.textView().blocks().hunkFrames().at(0).top, view.textView().blocks().lineBottom(1));
    EXPECT_EQ(view.textView().blocks().contentHeight(), 16 + 5 * lineHeight);

    // An empty text: no line starts, everything in the top gap.
    editor.load(u"a\nb\n"_s, QString());
    EXPECT_EQ(view.textView().blocks().lineTop(0), 8);
    EXPECT_EQ(view.textView().blocks().lineBottom(0), 8);
    EXPECT_EQ(view.textView().blocks().hunkFrames().at(0).removedTops.size(), 3);
    // Selecting all of nothing tells the handle of no lines.
    editor.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor.selection, std::nullopt);
}

// Stepping through hunks holds at both ends and reports the current hunk; a
// reveal clears it.
TEST(DiffEditorView, StepHunkHoldsAtTheEnds)
{
    ShownEditor editor({900, 200});
    QString base;
    QString working;
    for (int line = 0; line < 200; ++line) {
        base += u"line %1\n"_s.arg(line);
        working += line % 50 == 10 ? u"changed %1\n"_s.arg(line) : u"line %1\n"_s.arg(line);
    }
    editor.load(base, working);
    ASSERT_EQ(editor.hunkCount(), 4);
    EXPECT_EQ(editor.currentHunk(), 0);
    editor.proxy.stepHunk(-1);
    EXPECT_EQ(editor.currentHunk(), 0);
    for (int step = 0; step < 5; ++step)
        editor.proxy.stepHunk(1);
    EXPECT_EQ(editor.hunks, (std::pair<int, std::optional<int>>{4, 3}));
    EXPECT_GT(editor.text().scrollOrigin().y(), 0);

    editor.proxy.reveal(1, {0, 4});
    EXPECT_EQ(editor.hunks, (std::pair<int, std::optional<int>>{4, std::nullopt}));
    EXPECT_EQ(editor.selection, (LineSelection{1, 1, u"line"_s}));
    // From the top with no current hunk, the next hunk is the first.
    editor.proxy.stepHunk(1);
    EXPECT_EQ(editor.currentHunk(), 0);
}

// Going to a line clamps; a reveal past the text's end selects up to its end.
TEST(DiffEditorView, GoToLineAndRevealClamp)
{
    ShownEditor editor;
    editor.load(u"ab\ncd\nef"_s, u"ab\ncd\nef"_s);
    editor.proxy.goToLine(0);
    EXPECT_EQ(editor.text().buffer().selection().range(), (TextRange{0, 2}));
    editor.proxy.goToLine(99);
    EXPECT_EQ(editor.text().buffer().selection().range(), (TextRange{6, 2}));
    editor.proxy.reveal(2, {1, 50});
    EXPECT_EQ(editor.text().buffer().selection().range(), (TextRange{4, 4}));
    editor.proxy.reveal(4, {0, 1});
    EXPECT_EQ(editor.text().buffer().selection().range(), (TextRange{4, 4}));
    EXPECT_EQ(editor.selection, (LineSelection{2, 3, u"d\nef"_s}));
}

// A large file re-diffs once typing pauses, not at each keystroke.
TEST(DiffEditorView, LargeFilesDiffWhenTypingPauses)
{
    ShownEditor editor;
    QString text;
    for (int line = 0; line < 4000; ++line)
        text += u"line %1\n"_s.arg(line);
    editor.load(text, text);
    editor.caret(0);
    editor.type(u"x"_s);
    EXPECT_EQ(editor.hunkCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return editor.hunkCount() == 1; }));

    ShownEditor small;
    small.load(u"a\n"_s, u"a\n"_s);
    small.caret(0);
    small.type(u"x"_s);
    EXPECT_EQ(small.hunkCount(), 1);
}

} // namespace

namespace {

// A large file shows at once without colours and is coloured a moment later;
// colours worked out for a text that has since changed are not taken.
TEST(DiffEditorView, LargeFilesAreColouredOnThePool)
{
    QString text;
    for (int line = 0; line < 5000; ++line)
        text += u"int value%1 = %1; // note\n"_s.arg(line);
    ShownEditor editor;
    editor.load(text, text, SyntaxLanguage::forPath(u"large.c"));
    const DiffEditorStyle& style = editor.view().style();
    UnifiedTextView& view = editor.text();
    // Whether the keyword's ink is painted over the first word of the line
    // whose block starts at `top`.
    const auto keywordInk = [&](double top) {
        const QImage image = view.viewport()->grab().toImage();
        const int y = int(top - view.scrollOrigin().y());
        return colourColumns(image, y, y + int(style.lineHeight), style.syntaxColor(SyntaxKind::keyword)).has_value();
    };
    EXPECT_FALSE(keywordInk(view.blocks().lineTop(0)));
    ASSERT_TRUE(waitUntil([&] { return keywordInk(view.blocks().lineTop(0)); }));
    // The base takes the text's colours: its last line, once removed, is
    // drawn in them.
    editor.key(Qt::Key_End, Qt::ControlModifier);
    editor.key(Qt::Key_Up, Qt::ShiftModifier);
    editor.key(Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return editor.hunkCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return keywordInk(view.blocks().hunkFrames().at(0).top); }));
}

} // namespace

namespace {

// The ruler marks an added block from its first line to the line after it,
// a removal as a point, and issues as points at their lines.
TEST(DiffEditorView, OverviewMarks)
{
    using Kind = OverviewRuler::Mark::Kind;
    ShownEditor editor;
    editor.load(u"a\nb\nc\nd\n"_s, u"a\nx\nc\n"_s);
    editor.proxy.showIssues({{3, {}, u"bad"_s, SyntaxIssue::Severity::error, {}, {}},
                             {0, {}, u"nowhere"_s, SyntaxIssue::Severity::warning, {}, {}}});
    const DiffEditorView& view = editor.view();
    const double height =
        std::max(view.textView().blocks().contentHeight(), double(editor.text().viewport()->height()));
    // Where each kind of mark is painted: its runs of rows in the ruler's
    // column of its kind.
    const DiffEditorStyle& style = view.style();
    const auto painted = [&] {
        return std::map<Kind, QList<std::pair<int, int>>>{
            {Kind::added, editor.rulerRuns(8, style.addedSign)},
            {Kind::removed, editor.rulerRuns(8, style.removedSign)},
            {Kind::error, editor.rulerRuns(2, style.error)},
            {Kind::warning, editor.rulerRuns(2, style.warning)},
        };
    };
    // The pixel rows a mark from `from` to `to`, fractions of the whole,
    // is painted over, at least `least` of them, centred where it is a point.
    const double ruler = view.height();
    const auto rows = [&](double from, double to, double least) {
        const double top = from * ruler - (to == from ? least / 2 : 0);
        const double bottom = std::min(std::max(to * ruler, top + least), ruler);
        return std::pair{int(std::lround(top)), int(std::lround(bottom)) - 1};
    };
    const double added = view.textView().blocks().lineTop(1) / height;
    const double errorLine = view.textView().blocks().lineTop(2) / height;
    std::map<Kind, QList<std::pair<int, int>>> expected{
        {Kind::added, {rows(added, view.textView().blocks().lineTop(2) / height, 2)}},
        {Kind::removed, {rows(1.0, 1.0, 2)}},
        {Kind::error, {rows(errorLine, errorLine, 3)}},
        {Kind::warning, {}},
    };
    EXPECT_EQ(painted(), expected);
    editor.proxy.showIssues({});
    expected[Kind::error] = {};
    EXPECT_EQ(painted(), expected);
}

} // namespace

// A column, an offset or a range from a check or a server that falls on a
// character made of several units: the reveal selects all of it and typing
// replaces all of it, a caret from a column stands before it, and a change
// of one of its units reaches the language server as a change of the whole
// character. Keys go through the window, as a person's do.
struct WholeCharacterCase {
    std::string name;
    QString character;
    // Where the column points, counted in the character's own units.
    qsizetype at;
    // The character with the unit at `at` changed.
    QString changed;
};

class WholeCharacters : public testing::TestWithParam<WholeCharacterCase> {
protected:
    void SetUp() override
    {
        m_editor.slot.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return m_editor.slot.isActiveWindow(); }));
        m_editor.proxy.onEdit = [this](const std::optional<TextChange>& change) { m_change = change; };
    }

    QString line(const QString& character) const { return u"a = "_s + character + u";"_s; }
    void load() { m_editor.load(line(GetParam().character), line(GetParam().character)); }
    void typeZ() const { QTest::keyClick(m_editor.slot.windowHandle(), 'Z'); }

    ShownEditor m_editor;
    std::optional<TextChange> m_change;
};

TEST_P(WholeCharacters, NothingTheEditorMakesFromAColumnSplitsACharacter)
{
    const WholeCharacterCase& row = GetParam();
    const qsizetype column = 4 + row.at;
    const TextRange whole{4, row.character.size()};

    load();
    m_editor.proxy.reveal(1, {column, 1});
    EXPECT_EQ(m_editor.text().buffer().selection().range(), whole);
    typeZ();
    EXPECT_EQ(m_editor.text().text(), line(u"Z"_s));

    load();
    m_editor.proxy.reveal(1, {column, 0});
    typeZ();
    EXPECT_EQ(m_editor.text().text(), line(u"Z"_s + row.character));

    // The arrow keys step over the character, now after the "Z", as one.
    const qsizetype before = whole.location + 1;
    QTest::keyClick(m_editor.slot.windowHandle(), Qt::Key_Right);
    EXPECT_EQ(m_editor.text().buffer().selection().position, before + whole.length);
    QTest::keyClick(m_editor.slot.windowHandle(), Qt::Key_Left);
    EXPECT_EQ(m_editor.text().buffer().selection().position, before);

    load();
    m_change.reset();
    m_editor.proxy.replaceText(line(row.changed), u"Take Back Change"_s);
    ASSERT_TRUE(m_change.has_value());
    EXPECT_EQ(*m_change, (TextChange{whole, row.changed}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WholeCharacters,
    testing::Values(WholeCharacterCase{"AstralStart", u"\U0001F600"_s, 0, u"\U0001F900"_s},
                    WholeCharacterCase{"AstralEnd", u"\U0001F600"_s, 1, u"\U0001F601"_s},
                    WholeCharacterCase{"CombiningStart", u"e\u0301\u0323"_s, 0, u"f\u0301\u0323"_s},
                    WholeCharacterCase{"CombiningInside", u"e\u0301\u0323"_s, 1, u"e\u0302\u0323"_s},
                    WholeCharacterCase{"CombiningEnd", u"e\u0301\u0323"_s, 2, u"e\u0301\u0324"_s},
                    WholeCharacterCase{"ZwjEmojiStart", u"\U0001F469\u200D\U0001F4BB"_s, 0,
                                       u"\U0001F468\u200D\U0001F4BB"_s},
                    WholeCharacterCase{"ZwjEmojiInside", u"\U0001F469\u200D\U0001F4BB"_s, 2,
                                       u"\U0001F469\u200C\U0001F4BB"_s},
                    WholeCharacterCase{"ZwjEmojiEnd", u"\U0001F469\u200D\U0001F4BB"_s, 4,
                                       u"\U0001F469\u200D\U0001F4BC"_s},
                    WholeCharacterCase{"Tab", u"\t"_s, 0, u"\v"_s}),
    CaseName{});
