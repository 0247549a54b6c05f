#include "editor/diff_editor_view.h"
#include "editor/editor_find.h"
#include "editor/editor_marks.h"
#include "editor/find_bar.h"
#include "editor/overview_ruler.h"
#include "editor/text_finder.h"
#include "editor/unified_text_view.h"
#include "editor_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TextFinderTest, MatchesIgnoreCaseNeverOverlapAndStepsGoRound)
{
    EXPECT_EQ(TextFinder::matches(u"Cat cat CAT"_s, u"cat"_s), (QList<TextRange>{{0, 3}, {4, 3}, {8, 3}}));
    EXPECT_EQ(TextFinder::matches(u"aaaa"_s, u"aa"_s), (QList<TextRange>{{0, 2}, {2, 2}}));
    EXPECT_TRUE(TextFinder::matches(u"text"_s, QString()).isEmpty());

    const QList<TextRange> found{{0, 3}, {4, 3}, {8, 3}};
    const struct {
        TextRange selection;
        Toward toward;
        std::optional<qsizetype> expected;
    } steps[] = {
        {{0, 0}, Toward::next, 0},     {{0, 3}, Toward::next, 1},     {{8, 3}, Toward::next, 0},
        {{5, 0}, Toward::next, 2},     {{4, 3}, Toward::previous, 0}, {{0, 3}, Toward::previous, 2},
        {{9, 0}, Toward::previous, 1},
    };
    for (const auto& each : steps) {
        SCOPED_TRACE(each.selection.location);
        EXPECT_EQ(TextFinder::step(found, each.selection, each.toward), each.expected);
    }
    EXPECT_FALSE(TextFinder::step({}, {0, 0}, Toward::next));
}

// An editor in an active window, with the keys in its text.
class FindBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorFind::watch();
        editor.load(u"alpha beta\nalpha gamma\nALPHA\n"_s, u"alpha beta\nalpha gamma\nALPHA\n"_s);
        editor.slot.activateWindow();
        editor.text().setFocus();
        ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == &editor.text(); }));
    }
    TextRange selected() const { return editor.text().buffer().selection().range(); }

    ShownEditor editor;
};

// Typing lights every match at once, before Return selects one; a string
// that is no longer found takes the light off, and so does closing the bar.
TEST_F(FindBarTest, MatchesLightWhileTheStringIsTyped)
{
    UnifiedTextView& text = editor.text();
    const DiffEditorView& view = editor.view();
    // Within a line's match, past the caret's column, and just after it.
    const auto place = [&](qsizetype from, qsizetype to, qsizetype line) {
        return QRect(int(text.xOfOffset(from)) + 2, int(view.textView().blocks().lineTop(line)),
                     int(text.xOfOffset(to) - text.xOfOffset(from)) - 4, int(view.style().lineHeight));
    };
    const QList<QRect> matches{place(0, 3, 0), place(11, 14, 1), place(23, 26, 2)};
    const QList<QRect> after{place(3, 5, 0), place(14, 16, 1), place(26, 28, 2)};
    const QImage unlit = text.viewport()->grab().toImage();
    // Which of the places are painted otherwise than before the search,
    // wherever the text stands now (below the bar while it shows).
    const auto lit = [&](const QList<QRect>& places) {
        const QImage image = text.viewport()->grab().toImage();
        const int down = -int(text.scrollOrigin().y());
        QList<bool> differs;
        for (const QRect& each : places)
            differs.append(image.copy(each.translated(0, down)) != unlit.copy(each));
        return differs;
    };
    const QList<bool> none{false, false, false};
    ASSERT_TRUE(EditorFind::perform(EditorFind::Action::showFind));
    FindBar& bar = FindBar::of(editor.view());
    QTest::keyClicks(&bar.findField(), u"alp"_s);
    EXPECT_EQ(lit(matches), (QList<bool>{true, true, true}));
    EXPECT_EQ(lit(after), none);
    EXPECT_EQ(selected(), (TextRange{0, 0}));

    QTest::keyClicks(&bar.findField(), u"x"_s);
    EXPECT_EQ(lit(matches), none);
    QTest::keyClick(&bar.findField(), Qt::Key_Backspace);
    EXPECT_EQ(lit(matches), (QList<bool>{true, true, true}));
    QTest::keyClick(&bar.findField(), Qt::Key_Escape);
    EXPECT_EQ(lit(matches), none);
}

TEST_F(FindBarTest, FindShowsTheBarAndNextAndPreviousSelectTheMatchesInTurn)
{
    ASSERT_TRUE(EditorFind::perform(EditorFind::Action::showFind));
    FindBar& bar = FindBar::of(editor.view());
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(bar.showsReplace());
    EXPECT_TRUE(bar.findField().hasFocus());
    QTest::keyClicks(&bar.findField(), u"alpha"_s);
    EXPECT_EQ(bar.count(), u"3 found"_s);

    QTest::keyClick(&bar.findField(), Qt::Key_Return);
    EXPECT_EQ(selected(), (TextRange{0, 5}));
    EXPECT_EQ(bar.count(), u"1 of 3"_s);
    // With the keys in the find field the commands still reach the editor.
    EXPECT_TRUE(EditorFind::perform(EditorFind::Action::nextMatch));
    EXPECT_EQ(selected(), (TextRange{11, 5}));
    EXPECT_TRUE(EditorFind::perform(EditorFind::Action::nextMatch));
    EXPECT_EQ(selected(), (TextRange{23, 5}));
    EXPECT_TRUE(EditorFind::perform(EditorFind::Action::nextMatch));
    EXPECT_EQ(selected(), (TextRange{0, 5}));
    EXPECT_TRUE(EditorFind::perform(EditorFind::Action::previousMatch));
    EXPECT_EQ(selected(), (TextRange{23, 5}));
    EXPECT_TRUE(editor.text().hasFocus());

    bar.findField().setFocus();
    QTest::keyClick(&bar.findField(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(editor.text().hasFocus());
}

// A match on the first line shows below the bar, not under it, and the text
// goes back to its top once the bar closes.
TEST_F(FindBarTest, TheFirstLineShowsBelowTheBar)
{
    UnifiedTextView& text = editor.text();
    QWindow* window = editor.slot.windowHandle();
    ASSERT_TRUE(EditorFind::perform(EditorFind::Action::showFind));
    FindBar& bar = FindBar::of(editor.view());
    QTest::keyClicks(&bar.findField(), u"alpha"_s);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(bar.count(), u"1 of 3"_s);
    const auto firstLineTop = [&] { return text.topOfOffset(0) - text.scrollOrigin().y(); };
    const int barBottom = text.viewport()->mapFrom(bar.parentWidget(), bar.geometry().bottomLeft()).y();
    EXPECT_GT(firstLineTop(), barBottom);
    // Stepping round to it again from the last match keeps it clear.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(bar.count(), u"1 of 3"_s);
    EXPECT_GT(firstLineTop(), barBottom);

    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_FALSE(bar.isVisible());
    EXPECT_EQ(text.scrollOrigin().y(), 0);
}

TEST_F(FindBarTest, TheSelectionBecomesTheSearchStringAndReplacingAllIsOneStep)
{
    editor.text().select({6, 10});
    ASSERT_TRUE(EditorFind::perform(EditorFind::Action::setSearchString));
    FindBar& bar = FindBar::of(editor.view());
    EXPECT_EQ(bar.findField().text(), u"beta"_s);

    ASSERT_TRUE(EditorFind::perform(EditorFind::Action::showReplace));
    EXPECT_TRUE(bar.showsReplace());
    bar.findField().setText(u"alpha"_s);
    bar.replaceField().setText(u"omega"_s);
    editor.caret(0);
    bar.step(Toward::next);
    bar.replace();
    EXPECT_EQ(editor.view().text(), u"omega beta\nalpha gamma\nALPHA\n"_s);
    EXPECT_EQ(selected(), (TextRange{11, 5}));
    bar.replaceAll();
    EXPECT_EQ(editor.view().text(), u"omega beta\nomega gamma\nomega\n"_s);
    EXPECT_EQ(bar.count(), u"Not found"_s);
    editor.text().undo();
    EXPECT_EQ(editor.view().text(), u"omega beta\nalpha gamma\nALPHA\n"_s);
}

// While the bar shows, the ruler marks the line of every match, letter case
// aside, in the match colour; typing narrows them, closing the bar takes them
// away, and a text full of matches gets no more than the limit.
TEST_F(FindBarTest, TheRulerMarksTheMatchesWhileTheBarShows)
{
    const DiffEditorView& view = editor.view();
    // The match colour's ticks down the middle of the ruler, as painted.
    auto matchMarks = [&] {
        return editor.rulerRuns(OverviewRuler::breadth / 2, [](QColor pixel) {
            return pixel.red() > 200 && pixel.green() > 170 && pixel.blue() < 110;
        });
    };
    auto lineAt = [&](qsizetype line) {
        const double height =
            std::max(view.textView().blocks().contentHeight(), double(editor.text().viewport()->height()));
        return view.textView().blocks().lineTop(line) / height;
    };
    // Whether the ticks stand at these lines, within the pixel they round to.
    auto atLines = [&](const QList<qsizetype>& lines) {
        const QList<std::pair<int, int>> marks = matchMarks();
        if (marks.size() != lines.size())
            return false;
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const double y = lineAt(lines[index]) * view.height();
            if (marks[index].first > y || marks[index].second < y - 1)
                return false;
        }
        return true;
    };

    ASSERT_TRUE(EditorFind::perform(EditorFind::Action::showFind));
    FindBar& bar = FindBar::of(editor.view());
    QTest::keyClicks(&bar.findField(), u"alpha"_s);
    EXPECT_TRUE(atLines({0, 1, 2})) << matchMarks().size();
    // On screen, through the text's scroller, though this short text does not
    // scroll.
    const QImage painted = editor.view().grab().toImage();
    const QColor mark = painted.pixelColor(view.width() - OverviewRuler::breadth / 2, int(lineAt(1) * view.height()));
    EXPECT_GT(mark.red(), 200);
    EXPECT_GT(mark.green(), 170);
    EXPECT_LT(mark.blue(), 110);

    QTest::keyClicks(&bar.findField(), u" g"_s);
    EXPECT_TRUE(atLines({1})) << matchMarks().size();
    QTest::keyClick(&bar.findField(), Qt::Key_Escape);
    EXPECT_TRUE(matchMarks().isEmpty());

    // A text full of matches: the ticks run down to the last line marked,
    // not to the end.
    editor.load(QString(), u"a\n"_s.repeated(int(EditorMarks::findMarkLimit) + 500));
    ASSERT_TRUE(EditorFind::perform(EditorFind::Action::showFind));
    bar.findField().setText(u"A"_s);
    const QList<std::pair<int, int>> full = matchMarks();
    ASSERT_FALSE(full.isEmpty());
    const double last = lineAt(EditorMarks::findMarkLimit - 1) * view.height();
    EXPECT_GE(full.last().second, int(last) - 1);
    EXPECT_LE(full.last().second, int(last) + 1);
}

TEST(EditorFindTest, WithoutAnEditorAtHandNothingTakesTheAction)
{
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &other; }));
    EXPECT_FALSE(EditorFind::perform(EditorFind::Action::nextMatch));
}

} // namespace
