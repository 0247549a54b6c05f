#include "assisted_editor.h"
#include "editor/code_scroller.h"
#include "editor/completion_popup.h"
#include "editor/line_gutter.h"
#include "editor/row_breaker.h"
#include "editor/wrap_rows.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace {

QFont editorFont()
{
    return ShownEditor::style().font;
}

// A width of so many columns of the editor's monospaced font.
double columnsWide(double columns)
{
    return columns * QFontMetricsF(editorFont()).horizontalAdvance(u'M');
}

struct BreakCase {
    const char* name;
    QString line;
    double columns;
    QList<qsizetype> breaks;
};

class RowBreaks : public testing::TestWithParam<BreakCase> {};

TEST_P(RowBreaks, BreakWhereTheRowsAreFull)
{
    const BreakCase& row = GetParam();
    const RowBreaker breaker(editorFont(), columnsWide(row.columns));
    EXPECT_EQ(breaker.breaks(row.line), row.breaks);
    EXPECT_EQ(breaker.rowCount(row.line), row.breaks.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RowBreaks,
                         testing::Values(BreakCase{"ShortLineFitsOneRow", u"int x = 1;"_s, 40, {}},
                                         BreakCase{"EmptyLineIsOneRow", QString(), 10, {}},
                                         BreakCase{"FullRowFits", u"abcdefghij"_s, 10.01, {}},
                                         // "alpha " | "beta " | "gamma": the row breaks after the space.
                                         BreakCase{"WordsBreakAfterSpaces", u"alpha beta gamma"_s, 9.5, {6, 11}},
                                         // Spaces hang past the row's end; the next word starts the row.
                                         BreakCase{"SpacesHangAtTheEnd", u"abcd      efgh"_s, 5.5, {10}},
                                         BreakCase{"LongWordBreaksAnywhere", u"abcdefghijkl"_s, 4.5, {4, 8}},
                                         BreakCase{"LongWordAfterAShortOne", u"ab cdefghijkl"_s, 5.5, {3, 8}},
                                         BreakCase{"NoWidthNeverBreaks", QString(200, u'x'), 0, {}}),
                         [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// Rows never start inside a surrogate pair, at a combining mark or at the
// space that ended the row before, and they cover the line in order.
TEST(RowBreaks, NeverSplitACharacter)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString accented = u"e\u0301"_s;
    for (const QString& line : {emoji.repeated(40), accented.repeated(40), (u"ab"_s + accented + u" "_s).repeated(20),
                                (u"x"_s + emoji + u"y "_s).repeated(20)}) {
        for (const double columns : {1.0, 3.5, 7.5}) {
            const QList<qsizetype> breaks = RowBreaker(editorFont(), columnsWide(columns)).breaks(line);
            EXPECT_FALSE(breaks.isEmpty());
            qsizetype previous = 0;
            for (const qsizetype at : breaks) {
                SCOPED_TRACE(at);
                EXPECT_GT(at, previous);
                EXPECT_LT(at, line.size());
                EXPECT_FALSE(line.at(at).isLowSurrogate());
                EXPECT_NE(line.at(at), u'\u0301');
                EXPECT_NE(line.at(at), u' ');
                previous = at;
            }
        }
    }
}

// The running sums stay those of a plain list through edits that change a
// block, add blocks and take blocks away.
TEST(WrapRows, SumsFollowEveryEdit)
{
    std::mt19937 random(7);
    QList<qsizetype> plain;
    for (int block = 0; block < 50; ++block)
        plain.append(random() % 4);
    WrapRows rows;
    rows.assign(plain);
    for (int edit = 0; edit < 300; ++edit) {
        const qsizetype from = qsizetype(random() % plain.size());
        const qsizetype removed = std::min<qsizetype>(qsizetype(random() % 3), plain.size() - from - 1);
        QList<qsizetype> fresh;
        for (auto count = random() % 3 + (plain.size() < 5 ? 1 : 0); count > 0; --count)
            fresh.append(random() % 5);
        // Most edits touch one block without adding any.
        if (edit % 2 == 0)
            fresh = {qsizetype(random() % 5)};
        const qsizetype replaced = edit % 2 == 0 ? 1 : removed + 1;
        plain.remove(from, replaced);
        for (qsizetype index = 0; index < fresh.size(); ++index)
            plain.insert(from + index, fresh.at(index));
        rows.replace(from, replaced, fresh);
        ASSERT_EQ(rows.size(), plain.size());
        qsizetype sum = 0;
        for (qsizetype block = 0; block <= plain.size(); ++block) {
            ASSERT_EQ(rows.before(block), sum) << "edit " << edit << " block " << block;
            if (block < plain.size()) {
                ASSERT_EQ(rows.extra(block), plain.at(block));
                sum += plain.at(block);
            }
        }
    }
}

// An editor that wraps, with the width of its rows in columns.
template <typename Shown> struct Wrapped : Shown {
    using Shown::proxy;
    using Shown::slot;
    using Shown::text;
    using Shown::view;

    Wrapped() { slot.setEditor(proxy, Shown::style(), Wrapping::on); }

    double lineHeight() const { return view().style().lineHeight; }
    double advance() const { return QFontMetricsF(view().style().font).horizontalAdvance(u'M'); }
    qsizetype columns() const
    {
        const double width = text().width() - CodeScroller::breadth - 2 * text().textLeft();
        return qsizetype(std::floor(width / advance()));
    }
};
using WrappedEditor = Wrapped<ShownEditor>;

// A line of one long word takes as many rows as it needs, and the lines
// below it move down by those rows.
TEST(LineWrapping, LongLinesTakeTheRowsTheyNeed)
{
    WrappedEditor editor;
    const qsizetype columns = editor.columns();
    ASSERT_GT(columns, 20);
    const struct {
        qsizetype length;
        qsizetype rows;
    } cases[] = {{0, 1}, {columns, 1}, {columns + 1, 2}, {2 * columns + columns / 2, 3}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.length);
        const QString working = QString(row.length, u'x') + u"\nnext\n"_s;
        editor.load(working, working);
        DiffEditorView& view = editor.view();
        EXPECT_EQ(view.textView().blocks().lineTop(1) - view.textView().blocks().lineTop(0),
                  double(row.rows) * editor.lineHeight());
        EXPECT_EQ(view.textView().blocks().lineBottom(0), view.textView().blocks().lineTop(1));
        EXPECT_EQ(view.textView().blocks().contentHeight(), 16 + double(3 + row.rows - 1) * editor.lineHeight());
        EXPECT_EQ(view.textView().blocks().blockAtY(view.textView().blocks().lineTop(0) +
                                                    (double(row.rows) - 0.5) * editor.lineHeight()),
                  0);
        EXPECT_EQ(view.textView().blocks().blockAtY(view.textView().blocks().lineTop(1) + 1), 1);
    }
}

// Typing, a new line, a deleted line and undo keep each line's rows and the
// lines below them where they belong.
TEST(LineWrapping, EditsKeepTheRowsCurrent)
{
    WrappedEditor editor;
    const qsizetype columns = editor.columns();
    const QString working = u"top\n"_s + QString(columns, u'e') + u"\nbelow\nlast\n"_s;
    editor.load(working, working);
    DiffEditorView& view = editor.view();
    const double lineHeight = editor.lineHeight();
    auto rowsOf = [&](qsizetype line) {
        return qsizetype(std::lround(
            (view.textView().blocks().lineBottom(line) - view.textView().blocks().lineTop(line)) / lineHeight));
    };
    auto rows = [&] { return QList<qsizetype>{rowsOf(0), rowsOf(1), rowsOf(2), rowsOf(3)}; };
    EXPECT_EQ(rows(), (QList<qsizetype>{1, 1, 1, 1}));

    // One more character makes the full line take a second row.
    editor.caret(4 + columns);
    editor.type(u"f"_s);
    EXPECT_EQ(rows(), (QList<qsizetype>{1, 2, 1, 1}));
    EXPECT_EQ(view.textView().blocks().lineTop(2), view.textView().blocks().lineTop(1) + 2 * lineHeight);

    // Split in its middle: two lines of one row each.
    editor.caret(4 + columns / 2);
    editor.key(Qt::Key_Return);
    EXPECT_EQ(view.text().count(u'\n'), 5);
    EXPECT_EQ(rowsOf(1), 1);
    EXPECT_EQ(rowsOf(2), 1);
    EXPECT_EQ(view.textView().blocks().lineTop(3), view.textView().blocks().lineTop(1) + 2 * lineHeight);

    // The line above the long one goes; then undo brings back each step.
    editor.caret(1);
    editor.key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.text().count(u'\n'), 4);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.text(), u"top\n"_s + QString(columns, u'e') + u"f\nbelow\nlast\n"_s);
    EXPECT_EQ(rows(), (QList<qsizetype>{1, 2, 1, 1}));
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.text(), working);
    EXPECT_EQ(rows(), (QList<qsizetype>{1, 1, 1, 1}));
}

// A removed base line that wraps into three rows takes three line heights;
// an empty one takes one, and the next working line sits below both.
TEST(LineWrapping, RemovedLinesTakeTheirWrappedHeight)
{
    WrappedEditor editor;
    const qsizetype columns = editor.columns();
    const QString longLine = QString(2 * columns + 3, u'r');
    editor.load(u"keep\n"_s + longLine + u"\n\nend\n"_s, u"keep\nend\n"_s);
    DiffEditorView& view = editor.view();
    ASSERT_EQ(editor.hunkCount(), 1);
    const double lineHeight = editor.lineHeight();
    const HunkFrame frame = view.textView().blocks().hunkFrames().at(0);
    EXPECT_EQ(frame.top, view.textView().blocks().lineBottom(0));
    EXPECT_EQ(frame.removedTops, (QList<double>{frame.top, frame.top + 3 * lineHeight, frame.top + 4 * lineHeight}));
    EXPECT_EQ(view.textView().blocks().lineTop(1), frame.top + 4 * lineHeight);
    EXPECT_EQ(view.textView().blocks().contentHeight(), 16 + 7 * lineHeight);

    // Unwrapped, each removed line is one row again.
    editor.slot.setEditor(editor.proxy, ShownEditor::style(), Wrapping::off);
    EXPECT_EQ(view.textView().blocks().hunkFrames().at(0).removedTops,
              (QList<double>{frame.top, frame.top + lineHeight, frame.top + 2 * lineHeight}));
}

// An added line that wraps is one band over all its rows in the gutter and
// on the ruler, and its issue's message shows beside any of its rows, not
// beside the next line.
TEST(LineWrapping, TheGutterSpansAWrappedLinesRows)
{
    WrappedEditor editor;
    const QString working = QString(2 * editor.columns() + 1, u'a') + u"\nb\n"_s;
    editor.load(u"b\n"_s, working);
    editor.proxy.showIssues({{1, {}, u"too long"_s, SyntaxIssue::Severity::warning, {}, {}}});
    DiffEditorView& view = editor.view();
    const double lineHeight = editor.lineHeight();
    ASSERT_EQ(view.textView().blocks().hunkFrames().size(), 1);
    const HunkFrame frame = view.textView().blocks().hunkFrames().at(0);
    EXPECT_EQ(frame.addedTop, view.textView().blocks().lineTop(0));
    EXPECT_EQ(frame.bottom, view.textView().blocks().lineTop(0) + 3 * lineHeight);
    EXPECT_EQ(frame.bottom, view.textView().blocks().lineTop(1));
    const double origin = editor.text().scrollOrigin().y();
    EXPECT_EQ(editor.gutter().issueTooltip(view.textView().blocks().lineTop(0) + 2.5 * lineHeight - origin),
              u"too long"_s);
    EXPECT_EQ(editor.gutter().issueTooltip(view.textView().blocks().lineTop(1) + 0.5 * lineHeight - origin),
              std::nullopt);
    // The ruler's bar for the added line covers its three rows of the whole.
    const double whole = std::max<double>(view.textView().blocks().contentHeight(), editor.text().viewport()->height());
    const QList<std::pair<int, int>> bars = editor.rulerRuns(OverviewRuler::breadth / 2, view.style().addedSign);
    ASSERT_EQ(bars.size(), 1);
    const double height = editor.view().height();
    EXPECT_NEAR(bars.first().first, view.textView().blocks().lineTop(0) / whole * height, 1);
    EXPECT_NEAR(bars.first().second + 1, view.textView().blocks().lineTop(1) / whole * height, 1);
}

// Clicks and Up and Down go by the rows on the screen.
TEST(LineWrapping, ClicksAndVerticalKeysGoByRows)
{
    WrappedEditor editor;
    const qsizetype columns = editor.columns();
    const QString working = QString(2 * columns + 4, u'w') + u"\nbelow\n"_s;
    editor.load(working, working);
    DiffEditorView& view = editor.view();
    UnifiedTextView& text = editor.text();
    const double lineHeight = editor.lineHeight();

    // A click on the second row, two characters in.
    const QPointF secondRow(text.textLeft() + 2.2 * editor.advance(),
                            view.textView().blocks().lineTop(0) + 1.5 * lineHeight);
    QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, (secondRow - text.scrollOrigin()).toPoint());
    EXPECT_EQ(text.buffer().selection().position, columns + 2);
    EXPECT_EQ(text.topOfOffset(columns + 2), view.textView().blocks().lineTop(0) + lineHeight);
    // Past the end of a row that is not the last stays on that row.
    const QPointF pastFirst(text.width() - 2, view.textView().blocks().lineTop(0) + 0.5 * lineHeight);
    EXPECT_EQ(text.offsetAt(pastFirst), columns - 1);

    const struct {
        qsizetype from;
        int key;
        qsizetype to;
    } steps[] = {
        {3, Qt::Key_Down, columns + 3},
        {columns + 3, Qt::Key_Down, 2 * columns + 3},
        {columns + 3, Qt::Key_Up, 3},
        // Down from the last row goes on to the next line.
        {2 * columns + 2, Qt::Key_Down, 2 * columns + 4 + 1 + 2},
        // Up from the next line goes to the last row of the wrapped one.
        {2 * columns + 4 + 1 + 1, Qt::Key_Up, 2 * columns + 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from);
        // Left drops the column kept from the step before.
        editor.caret(step.from + 1);
        editor.key(Qt::Key_Left);
        editor.key(step.key);
        EXPECT_EQ(text.buffer().selection().position, step.to);
    }
}

// The places of a word marked at the caret follow the word over a row's end:
// a word longer than a row is marked on both of its rows. A selection over a
// row's end is drawn on both rows, up to where it ends.
TEST(LineWrapping, MarksAndSelectionsFollowTextOverRows)
{
    WrappedEditor editor;
    const qsizetype columns = editor.columns();
    const QString word = QString(columns + columns / 2, u'q');
    const QString working = word + u"\n"_s + word + u"\nplain\n"_s;
    editor.load(working, working);
    DiffEditorView& view = editor.view();
    UnifiedTextView& text = editor.text();
    const double lineHeight = editor.lineHeight();
    auto grabbed = [&] {
        text.scrollTo({0, 0});
        return text.viewport()->grab().toImage();
    };
    // With the caret in "plain" nothing is marked or selected: a pixel that
    // differs from that picture lies under a mark or the selection.
    const QColor mark = blended(view.style().background, view.style().occurrence);
    editor.caret(working.size() - 2);
    const QImage plain = grabbed();
    ASSERT_FALSE(paintsColour(plain, plain.rect(), mark));
    auto marked = [&](const QImage& image, double rowTop, double x) {
        const QPoint at = QPointF(x, rowTop + lineHeight / 2).toPoint();
        return image.pixelColor(at) != plain.pixelColor(at);
    };

    editor.caret(2);
    const QImage marks = grabbed();
    const double second = view.textView().blocks().lineTop(1);
    // Both words are marked, the one at the caret too.
    ASSERT_TRUE(paintsColour(marks, QRect(0, 0, marks.width(), int(second)), mark));
    ASSERT_TRUE(paintsColour(marks, QRect(0, int(second), marks.width(), int(2 * lineHeight)), mark));
    EXPECT_TRUE(marked(marks, second, text.textLeft() + 1));
    EXPECT_TRUE(marked(marks, second + lineHeight, text.textLeft() + 1));
    // The second row's mark ends with the word, not at the row's end.
    EXPECT_FALSE(marked(marks, second + lineHeight, text.xOfOffset(working.indexOf(u"\nplain"_s)) + 6));
    EXPECT_FALSE(marked(marks, view.textView().blocks().lineTop(2), text.textLeft() + 1));

    // From the middle of the first row of the first word to the middle of
    // its second row.
    text.select({columns / 2, columns + 4});
    const QImage selected = grabbed();
    const double first = view.textView().blocks().lineTop(0);
    EXPECT_FALSE(marked(selected, first, text.textLeft() + 1));
    EXPECT_TRUE(marked(selected, first, text.xOfOffset(columns - 2)));
    EXPECT_TRUE(marked(selected, first + lineHeight, text.textLeft() + 1));
    EXPECT_FALSE(marked(selected, first + lineHeight, text.xOfOffset(columns + 6)));
}

// The input method's caret rectangle and the popups placed at the caret
// stand at the caret's row, not at its line's first row.
TEST(LineWrapping, InputMethodPopupsAndHoversGoByRows)
{
    // A server that completes and finds definitions, so the list shows at
    // the caret and a Ctrl-click tells which character it is on.
    ScriptedServer scripted(
        R"json(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {}, "definitionProvider": true}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "pppp", "kind": 3}]}
)json");
    Wrapped<AssistedEditor> editor;
    const qsizetype columns = editor.columns();
    // A word starts at the caret, on the third row.
    const qsizetype caret = 2 * columns + 5;
    const QString working = QString(caret - 1, u'p') + u" "_s + QString(columns - 5, u'p') + u"\n"_s;
    scripted.show(editor, working);
    UnifiedTextView& text = editor.text();
    editor.caret(caret);
    const double rowTop = editor.view().textView().blocks().lineTop(0) + 2 * editor.lineHeight();
    EXPECT_EQ(text.topOfOffset(caret), rowTop);
    const QRect cursor = static_cast<QWidget&>(text).inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(cursor.top(), int(rowTop - text.scrollOrigin().y()));

    editor.key(Qt::Key_Space, Qt::ControlModifier);
    CompletionPopup& list = editor.list();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }));
    const QPoint rowBottom = text.viewport()->mapTo(
        &editor.view(), QPointF(0, rowTop + editor.lineHeight() - text.scrollOrigin().y()).toPoint());
    EXPECT_GE(list.geometry().top(), rowBottom.y());
    EXPECT_LE(list.geometry().top(), rowBottom.y() + 4);
    editor.key(Qt::Key_Escape);

    // The characters under the pointer, for hovers and definitions, go by
    // rows too; the last character of a row is found on its row. A click on
    // a character asks for its definition and leaves the caret; one on no
    // character is the text's own.
    const double left = text.textLeft() - text.scrollOrigin().x();
    const double firstRow =
        editor.view().textView().blocks().lineTop(0) + editor.lineHeight() / 2 - text.scrollOrigin().y();
    const double advance = editor.advance();
    const auto ctrlClick = [&](QPointF point) {
        QTest::mouseClick(text.viewport(), Qt::LeftButton, Qt::ControlModifier, point.toPoint());
    };
    const struct {
        QPointF point;
        qsizetype character;
    } characters[] = {
        {{left + 2.5 * advance, firstRow + editor.lineHeight()}, columns + 2},
        {{left + (double(columns) - 0.5) * advance, firstRow}, columns - 1},
    };
    for (const auto& each : characters) {
        ctrlClick(each.point);
        const QList<JSON> asked = scripted.received(u"textDocument/definition"_s, &each - characters + 1);
        ASSERT_EQ(asked.size(), &each - characters + 1);
        EXPECT_EQ(asked.last().find(u"params"_s)->find(u"position"_s)->integerAt(u"character"_s), each.character);
        EXPECT_EQ(text.buffer().selection().position, caret);
    }
    ctrlClick({left + (double(columns) + 3) * advance, firstRow + 2 * editor.lineHeight()});
    EXPECT_EQ(text.buffer().selection().position, working.size() - 1);
}

// Turning wrapping off gives each line one row and the horizontal scroller
// back; on again, the rows return. Either way, and in a narrower editor that
// breaks into more rows, the caret's line stays in view, though the rows
// above it come or go.
TEST(LineWrapping, TogglingAndResizingLayTheRowsOutAgain)
{
    WrappedEditor editor;
    const qsizetype columns = editor.columns();
    QString working = QString(3 * columns - 5, u'z') + u"\n"_s;
    for (int line = 0; line < 120; ++line)
        working += u"line %1\n"_s.arg(line);
    editor.load(working, working);
    DiffEditorView& view = editor.view();
    UnifiedTextView& text = editor.text();
    const double lineHeight = editor.lineHeight();
    const double height = text.viewport()->height();
    EXPECT_EQ(view.textView().blocks().lineTop(1) - view.textView().blocks().lineTop(0), 3 * lineHeight);
    EXPECT_EQ(text.horizontalScrollBar()->maximum(), 0);
    const qsizetype caret = working.indexOf(u"line 60\n"_s);
    auto caretShows = [&] {
        const double top = text.topOfOffset(caret) - text.scrollOrigin().y();
        return top >= 0 && top + lineHeight <= text.viewport()->height();
    };
    editor.caret(caret);

    // The caret's row at the top: fewer rows above would lift it out.
    text.scrollTo({0, text.topOfOffset(caret)});
    editor.slot.setEditor(editor.proxy, ShownEditor::style(), Wrapping::off);
    EXPECT_EQ(view.textView().blocks().lineTop(1) - view.textView().blocks().lineTop(0), lineHeight);
    EXPECT_GT(text.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(text.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(caretShows());

    // The caret's row at the bottom: more rows above would push it out.
    text.scrollTo({0, text.topOfOffset(caret) + lineHeight - height});
    editor.slot.setEditor(editor.proxy, ShownEditor::style(), Wrapping::on);
    EXPECT_EQ(view.textView().blocks().lineTop(1) - view.textView().blocks().lineTop(0), 3 * lineHeight);
    EXPECT_EQ(text.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(text.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(caretShows());

    text.scrollTo({0, text.topOfOffset(caret) + lineHeight - text.viewport()->height()});
    editor.slot.resize(editor.slot.width() - int(double(columns / 4) * editor.advance()), editor.slot.height());
    EXPECT_EQ(view.textView().blocks().lineTop(1) - view.textView().blocks().lineTop(0), 4 * lineHeight);
    EXPECT_TRUE(caretShows());
}

} // namespace
