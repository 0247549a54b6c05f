#include "editor/diff_editor_view.h"
#include "editor/line_gutter.h"
#include "editor_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Before the editor is shown the handle keeps the last load, the reveal and
// the issues, and the editor takes them when it is made: the reveal selects
// in the loaded text.
TEST(DiffEditorProxy, KeepsWhatItIsToldUntilTheEditorIsShown)
{
    DiffEditorProxy proxy;
    int loads = 0;
    proxy.onLoad = [&] { ++loads; };
    proxy.setBase(u"ignored"_s);
    EXPECT_EQ(proxy.pending(), std::nullopt);
    proxy.load({u"base 1\n"_s, u"one\n"_s});
    proxy.load({u"base\n"_s, u"first\nsecond line\n"_s});
    EXPECT_EQ(loads, 2);
    proxy.setBase(u"first\nsecond\n"_s);
    proxy.reveal(2, {0, 6});
    const QList<SyntaxIssue> issues{{2, 1, u"unknown name"_s, SyntaxIssue::Severity::error, {}, {}}};
    proxy.showIssues(issues);
    EXPECT_EQ(proxy.text(), u"first\nsecond line\n"_s);
    EXPECT_EQ(proxy.lineCount(), std::nullopt);
    proxy.goToLine(1);
    proxy.stepHunk(1);

    DiffEditor slot;
    slot.resize(800, 400);
    slot.setEditor(proxy, ShownEditor::style(), Wrapping::off);
    slot.show();
    DiffEditorView& view = *slot.view();
    EXPECT_EQ(proxy.pending(), std::nullopt);
    EXPECT_EQ(view.text(), u"first\nsecond line\n"_s);
    EXPECT_EQ(view.textView().buffer().selection().range(), (TextRange{6, 6}));
    // The issue of the second line shows in the gutter beside it.
    const UnifiedTextView& text = view.textView();
    EXPECT_EQ(view.findChild<LineGutter*>()->issueTooltip(text.blocks().lineTop(1) + ShownEditor::style().lineHeight / 2 -
                                                          text.scrollOrigin().y()),
              u"unknown name"_s);
    EXPECT_EQ(proxy.lineCount(), 2);
    EXPECT_EQ(loads, 2);
    // Showing the same handle again keeps its view.
    slot.setEditor(proxy, ShownEditor::style(), Wrapping::off);
    EXPECT_EQ(slot.view(), &view);
    // The base set before is what the change is taken back to.
    takeBackHunk(view, 0);
    EXPECT_EQ(view.text(), u"first\nsecond\n"_s);
}

// Focus asked for before the editor exists is given when it is shown, so
// typing goes to the file that was just opened; asked for later it moves there
// at once.
TEST(DiffEditorProxy, FocusWaitsForTheEditor)
{
    QWidget window;
    window.resize(600, 300);
    QLineEdit other(&window);
    DiffEditor slot(&window);
    slot.setGeometry(0, 40, 600, 260);
    window.show();
    window.activateWindow();
    other.setFocus();
    ASSERT_TRUE(waitUntil([&] { return other.hasFocus(); }));

    DiffEditorProxy proxy;
    proxy.load({u"a\n"_s, u"a\n"_s});
    proxy.focus();
    EXPECT_TRUE(proxy.pendingFocus());
    EXPECT_TRUE(other.hasFocus());
    slot.setEditor(proxy, ShownEditor::style(), Wrapping::off);
    EXPECT_FALSE(proxy.pendingFocus());
    EXPECT_TRUE(waitUntil([&] { return slot.view()->textView().hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    EXPECT_EQ(proxy.text(), u"ba\n"_s);

    other.setFocus();
    ASSERT_TRUE(other.hasFocus());
    proxy.focus();
    EXPECT_TRUE(slot.view()->textView().hasFocus());
}

// A load clears the undo history; edits and replacements report onEdit and
// a replacement is one named undo step that changes only the differing part.
TEST(DiffEditorProxy, LoadClearsUndoAndReplacementsAreOneStep)
{
    ShownEditor editor;
    editor.load(u"int a = 1;\n"_s, u"int a = 1;\n"_s);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text(), u"int a = 1;\n"_s);
    EXPECT_EQ(editor.edits, 0);

    editor.caret(4);
    editor.proxy.replaceText(u"int a = 1;\n"_s, u"Replace"_s);
    EXPECT_EQ(editor.edits, 0);
    EXPECT_FALSE(editor.text().buffer().canUndo());

    editor.proxy.replaceText(u"int bee = 1;\n"_s, u"Replace"_s);
    EXPECT_EQ(editor.edits, 1);
    EXPECT_EQ(editor.text().undoName(), u"Replace"_s);
    EXPECT_EQ(editor.proxy.undoNames(), QStringList{u"Replace"_s});
    EXPECT_EQ(editor.hunkCount(), 1);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text(), u"int a = 1;\n"_s);
    EXPECT_FALSE(editor.text().buffer().canUndo());

    editor.proxy.load({u"x\n"_s, u"y\n"_s});
    EXPECT_TRUE(editor.proxy.undoNames().isEmpty());
    EXPECT_FALSE(editor.text().buffer().canUndo());
    EXPECT_EQ(editor.loads, 2);
}

// A slot given another handle shows that handle's own view; given the first
// back, the first view returns with its own selection.
TEST(DiffEditorProxy, SlotSwapsViewsAndEachKeepsItsState)
{
    DiffEditorProxy first;
    DiffEditorProxy second;
    first.load({u"a\n"_s, u"alpha\nbeta\n"_s});
    second.load({u"b\n"_s, u"gamma\n"_s});
    DiffEditor slot;
    slot.resize(600, 300);
    slot.show();
    slot.setEditor(first, ShownEditor::style(), Wrapping::off);
    DiffEditorView* firstView = slot.view();
    firstView->textView().select({6, 10});
    slot.setEditor(second, ShownEditor::style(), Wrapping::off);
    EXPECT_NE(slot.view(), firstView);
    EXPECT_FALSE(firstView->isVisible());
    slot.setEditor(first, ShownEditor::style(), Wrapping::off);
    EXPECT_EQ(slot.view(), firstView);
    EXPECT_EQ(firstView->textView().buffer().selection().range(), (TextRange{6, 4}));
    EXPECT_TRUE(firstView->isVisible());
}

// Views belong to their handles: a slot that goes first leaves them alive.
TEST(DiffEditorProxy, ViewsOutliveTheirSlot)
{
    DiffEditorProxy proxy;
    proxy.load({u"a\n"_s, u"b\n"_s});
    {
        DiffEditor slot;
        slot.setEditor(proxy, ShownEditor::style(), Wrapping::off);
    }
    ASSERT_NE(proxy.view(), nullptr);
    EXPECT_EQ(proxy.text(), u"b\n"_s);
}

// Issues colour their line numbers and become the gutter's tooltip, in the
// order they were given.
TEST(DiffEditorProxy, IssuesShowInTheGutter)
{
    ShownEditor editor;
    editor.load(u"a\nb\nc\n"_s, u"a\nb\nc\n"_s);
    editor.proxy.showIssues({{2, {}, u"first"_s, SyntaxIssue::Severity::warning, {}, {}},
                             {2, {}, u"second"_s, SyntaxIssue::Severity::error, {}, {}}});
    const DiffEditorView& view = editor.view();
    const double middle = (view.textView().blocks().lineTop(1) + view.textView().blocks().lineBottom(1)) / 2;
    EXPECT_EQ(editor.gutter().issueTooltip(middle), u"first\nsecond"_s);
    EXPECT_EQ(editor.gutter().issueTooltip(
                  (view.textView().blocks().lineTop(0) + view.textView().blocks().lineBottom(0)) / 2),
              std::nullopt);
}

TEST(LineSelection, LinesText)
{
    EXPECT_EQ((LineSelection{1, 1, u"x"_s}).linesText(), u"line 1"_s);
    EXPECT_EQ((LineSelection{3, 9, u"x"_s}).linesText(), u"lines 3\u20139"_s);
}

} // namespace
