#include "editor_fixture.h"
#include "text/syntax_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextLayout>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

const QString grinning = u"\U0001F600"_s;

// Typing, Backspace, Delete and the arrows treat a surrogate pair as one
// character, so no edit leaves half of one behind.
TEST(UnifiedTextView, EditsKeepSurrogatePairsWhole)
{
    ShownEditor editor;
    editor.load(QString(), u"a"_s + grinning + grinning + u"b"_s);
    editor.caret(5);
    editor.key(Qt::Key_Backspace);
    EXPECT_EQ(editor.view().text(), u"a"_s + grinning + u"b"_s);
    editor.key(Qt::Key_Left);
    EXPECT_EQ(editor.text().buffer().selection().position, 1);
    editor.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor.text().buffer().selection().range(), (TextRange{1, 2}));
    editor.key(Qt::Key_Left);
    editor.key(Qt::Key_Delete);
    EXPECT_EQ(editor.view().text(), u"ab"_s);
    QInputMethodEvent commit;
    commit.setCommitString(grinning);
    QGuiApplication::sendEvent(&editor.text(), &commit);
    EXPECT_EQ(editor.view().text(), u"a"_s + grinning + u"b"_s);
    EXPECT_EQ(editor.text().buffer().selection().position, 3);
    // Undo of typing takes the typed word back in one step.
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text(), u"ab"_s);
    // The text of a key press goes in whole: an emoji, one with a skin tone.
    for (const QString& typed : {grinning, u"\U0001F44D\U0001F3FD"_s}) {
        editor.load(QString(), u"ab"_s);
        editor.caret(1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QGuiApplication::sendEvent(&editor.text(), &press);
        EXPECT_EQ(editor.view().text(), u"a"_s + typed + u"b"_s);
        EXPECT_EQ(editor.text().buffer().selection().position, 1 + typed.size());
    }
}

// A key held with Alt, Ctrl or Meta is the app's, never text, whatever text
// the display sends with it; AltGr, which X11 sends without Alt, types its
// character, as Shift does.
TEST(UnifiedTextView, OnlyKeysWithoutAltCtrlOrMetaType)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString typed;
    };
    const Case cases[] = {
        {"plain", Qt::Key_S, Qt::NoModifier, u"s"_s, u"s"_s},
        {"Shift", Qt::Key_S, Qt::ShiftModifier, u"S"_s, u"S"_s},
        {"AltGr+q on a German map", Qt::Key_At, Qt::NoModifier, u"@"_s, u"@"_s},
        {"AltGr+e on a German map, Shift held", Qt::Key_unknown, Qt::ShiftModifier, u"\u20AC"_s, u"\u20AC"_s},
        {"Alt", Qt::Key_S, Qt::AltModifier, u"s"_s, QString()},
        {"Alt+Shift", Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier, u"S"_s, QString()},
        {"Ctrl", Qt::Key_S, Qt::ControlModifier, u"\x13"_s, QString()},
        {"Meta", Qt::Key_S, Qt::MetaModifier, u"s"_s, QString()},
    };
    ShownEditor editor;
    for (const Case& each : cases) {
        editor.load(QString(), u"ab"_s);
        editor.caret(1);
        QKeyEvent press(QEvent::KeyPress, each.key, each.modifiers, each.text);
        QGuiApplication::sendEvent(&editor.text(), &press);
        EXPECT_EQ(editor.view().text(), u"a"_s + each.typed + u"b"_s) << each.name;
    }
}

// An input method's composition is not text until it is committed, and a
// composition never pairs brackets.
TEST(UnifiedTextView, InputMethodComposesThenCommits)
{
    ShownEditor editor;
    editor.load(QString(), u"x\n"_s, SyntaxLanguage::forPath(u"a.c"));
    editor.caret(1);
    QInputMethodEvent composing(u"ni"_s, {});
    QGuiApplication::sendEvent(&editor.text(), &composing);
    EXPECT_EQ(editor.view().text(), u"x\n"_s);
    EXPECT_EQ(editor.edits, 0);
    QInputMethodEvent committed;
    committed.setCommitString(u"\u4f60"_s);
    QGuiApplication::sendEvent(&editor.text(), &committed);
    EXPECT_EQ(editor.view().text(), u"x\u4f60\n"_s);
    EXPECT_EQ(editor.edits, 1);
    editor.type(u"("_s);
    EXPECT_EQ(editor.view().text(), u"x\u4f60()\n"_s);
}

// The line commands on their keys, each one undo step with its name; a
// command with nothing to do still takes the key and changes nothing.
TEST(UnifiedTextView, LineCommandsOnTheirKeys)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        qsizetype caret;
        QString after;
        QString undoName;
    };
    const QString start = u"one\ntwo\nthree\n"_s;
    const QList<Case> cases = {
        {"move down", Qt::Key_Down, Qt::ControlModifier, 0, u"two\none\nthree\n"_s, u"Move Line Down"_s},
        {"move up", Qt::Key_Up, Qt::ControlModifier, 5, u"two\none\nthree\n"_s, u"Move Line Up"_s},
        {"last line down", Qt::Key_Down, Qt::ControlModifier, 9, start, QString()},
        {"duplicate", Qt::Key_D, Qt::ControlModifier, 5, u"one\ntwo\ntwo\nthree\n"_s, u"Duplicate"_s},
        {"comment", Qt::Key_Slash, Qt::ControlModifier, 0, u"// one\ntwo\nthree\n"_s, u"Comment"_s},
        {"delete line", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 5, u"one\nthree\n"_s, u"Delete Line"_s},
        {"keypad delete line", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier, 5,
         u"one\nthree\n"_s, u"Delete Line"_s},
    };
    for (const Case& each : cases) {
        ShownEditor editor;
        editor.load(start, start, SyntaxLanguage::forPath(u"main.c"));
        editor.caret(each.caret);
        editor.key(each.key, each.modifiers);
        EXPECT_EQ(editor.view().text(), each.after) << each.name;
        EXPECT_EQ(editor.text().undoName(), each.undoName) << each.name;
    }

    // Without a language the comment key is taken and nothing changes.
    ShownEditor plain;
    plain.load(start, start);
    plain.key(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(plain.view().text(), start);
    EXPECT_FALSE(plain.text().buffer().canUndo());
    plain.caret(5);
    plain.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(plain.text().buffer().selection().position, start.size());
    plain.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(plain.text().buffer().selection().position, 0);
}

// The typing rules on the real keys: Return indents and splits a pair, a
// bracket typed before a word stays single, Backspace removes an empty pair,
// Tab indents a selection of lines and Backtab never leaves the editor.
TEST(UnifiedTextView, TypingRulesOnTheKeys)
{
    ShownEditor editor;
    editor.load(QString(), u"int f() {}\n"_s, SyntaxLanguage::forPath(u"f.c"));
    editor.caret(9);
    editor.key(Qt::Key_Return);
    EXPECT_EQ(editor.view().text(), u"int f() {\n    \n}\n"_s);
    EXPECT_EQ(editor.text().buffer().selection().position, 14);
    editor.type(u"(x"_s);
    EXPECT_EQ(editor.view().text(), u"int f() {\n    (x)\n}\n"_s);
    editor.key(Qt::Key_Backspace);
    editor.key(Qt::Key_Backspace);
    EXPECT_EQ(editor.view().text(), u"int f() {\n    \n}\n"_s);
    editor.text().select({0, editor.view().text().size()});
    editor.key(Qt::Key_Tab);
    EXPECT_EQ(editor.view().text(), u"    int f() {\n    \n    }\n"_s);
    EXPECT_EQ(editor.text().undoName(), u"Indent"_s);
    editor.key(Qt::Key_Backtab);
    EXPECT_EQ(editor.view().text(), u"int f() {\n\n}\n"_s);
    EXPECT_EQ(editor.text().undoName(), u"Outdent"_s);
}

// Cut, paste and undo through the keys, each its own named step.
TEST(UnifiedTextView, CutAndPaste)
{
    ShownEditor editor;
    editor.load(QString(), u"one two\n"_s);
    editor.text().select({4, 7});
    editor.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text(), u"one \n"_s);
    EXPECT_EQ(editor.text().undoName(), u"Cut"_s);
    editor.caret(0);
    editor.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text(), u"twoone \n"_s);
    EXPECT_EQ(editor.text().undoName(), u"Paste"_s);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text(), u"one two\n"_s);
}

// The context menu runs what the keys run, and offers only what can act on
// the text as it is: nothing that edits a read-only text, no comment where
// the language has none.
TEST(UnifiedTextView, ContextMenuOffersWhatTheKeysDo)
{
    using Access = DiffEditorSurface::Access;
    struct MenuCase {
        const char* name;
        std::optional<SyntaxLanguage> language;
        DiffEditorSurface::Access access;
        TextRange selected;
        QStringList titles;
        QStringList enabled;
    };
    const QStringList clipboard{u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Select All"_s};
    // Each entry names its key beside it.
    const QStringList keys{u"Ctrl+X"_s, u"Ctrl+C"_s, u"Ctrl+V"_s, u"Ctrl+A"_s, u"Ctrl+/"_s};
    const QList<MenuCase> cases{
        {"C, editable, a word selected",
         SyntaxLanguage::forPath(u"main.c"_s),
         Access::editable,
         {4, 3},
         clipboard + QStringList{u"Toggle Comment"_s},
         clipboard + QStringList{u"Toggle Comment"_s}},
        {"C, editable, nothing selected",
         SyntaxLanguage::forPath(u"main.c"_s),
         Access::editable,
         {0, 0},
         clipboard + QStringList{u"Toggle Comment"_s},
         {u"Paste"_s, u"Select All"_s, u"Toggle Comment"_s}},
        {"plain text", std::nullopt, Access::editable, {4, 3}, clipboard, clipboard},
        {"read-only",
         SyntaxLanguage::forPath(u"main.c"_s),
         Access::readOnly,
         {4, 3},
         clipboard,
         {u"Copy"_s, u"Select All"_s}},
    };
    for (const MenuCase& each : cases) {
        SCOPED_TRACE(each.name);
        QGuiApplication::clipboard()->setText(u"pasted"_s);
        ShownEditor editor;
        editor.load(QString(), u"int two;\n"_s, each.language, each.access);
        editor.text().select({each.selected.location, each.selected.end()});
        QMenu* menu = editor.openMenu();
        ASSERT_NE(menu, nullptr);
        QStringList titles;
        QStringList enabled;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            titles.append(action->text().section(u'\t', 0, 0));
            EXPECT_EQ(action->text().section(u'\t', 1), keys.value(titles.size() - 1));
            if (action->isEnabled())
                enabled.append(titles.last());
        }
        EXPECT_EQ(titles, each.titles);
        EXPECT_EQ(enabled, each.enabled);
        menu->close();
    }

    ShownEditor editor;
    editor.load(QString(), u"int two;\n"_s, SyntaxLanguage::forPath(u"main.c"_s));
    const auto choose = [&](const QString& title) {
        QMenu* menu = editor.openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(ShownEditor::choose(*menu, title));
    };
    editor.text().select({4, 7});
    choose(u"Cut"_s);
    EXPECT_EQ(editor.view().text(), u"int ;\n"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"two"_s);
    editor.caret(0);
    choose(u"Paste"_s);
    EXPECT_EQ(editor.view().text(), u"twoint ;\n"_s);
    choose(u"Toggle Comment"_s);
    EXPECT_EQ(editor.view().text(), u"// twoint ;\n"_s);
    choose(u"Select All"_s);
    EXPECT_EQ(editor.text().buffer().selection().range(), (TextRange{0, editor.view().text().size()}));
    choose(u"Copy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), editor.view().text());
}

// A read-only editor moves and selects but never changes its text.
TEST(UnifiedTextView, ReadOnlyTakesNoEdits)
{
    ShownEditor editor;
    editor.proxy.load({u"a\n"_s, u"b\n"_s, DiffEditorSurface::Scroll::reset, {}, DiffEditorSurface::Access::readOnly});
    editor.caret(0);
    editor.type(u"x"_s);
    editor.key(Qt::Key_Backspace);
    editor.key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.view().text(), u"b\n"_s);
    editor.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor.selection, (LineSelection{1, 1, u"b"_s}));
}

// A double-click selects a whole identifier; dragging from it extends by
// whole identifiers.
TEST(UnifiedTextView, DoubleClickSelectsIdentifiers)
{
    ShownEditor editor;
    editor.load(QString(), u"first_name2 = other_name;\n"_s);
    UnifiedTextView& text = editor.text();
    const double row = editor.view().textView().blocks().lineTop(0) + 5;
    const QPoint inFirst(int(text.xOfOffset(3)), int(row));
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, text.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QGuiApplication::sendEvent(text.viewport(), &event);
    };
    send(QEvent::MouseButtonPress, inFirst, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, inFirst, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, inFirst, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(text.buffer().selection().range(), (TextRange{0, 11}));
    send(QEvent::MouseMove, QPointF(text.xOfOffset(17), row), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(text.buffer().selection().range(), (TextRange{0, 24}));
    send(QEvent::MouseButtonRelease, QPointF(text.xOfOffset(17), row), Qt::LeftButton, Qt::NoButton);
    // Once released, a drag no longer goes by words.
    send(QEvent::MouseButtonPress, inFirst, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(text.xOfOffset(17), row), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(text.buffer().selection().range(), (TextRange{3, 14}));
}

// A file with a 100,000-character line and a 4 MiB file open, paint, take
// keys at their far end and scroll there without hanging, with lines
// wrapped or not. Wrapped, the long line scrolls down to its end instead of
// across.
TEST(UnifiedTextView, HugeLinesAndFilesOpen)
{
    const QString longLine = QString(100'000, u'x') + u"\n"_s;
    QString large;
    while (large.size() < 4 * 1024 * 1024)
        large += u"    int value = compute(1, 2); // a line of a large file\n"_s;
    auto typeAtTheEnd = [](ShownEditor& editor, const QString& text) {
        editor.load(text, text, SyntaxLanguage::forPath(u"big.c"));
        editor.slot.grab();
        editor.key(Qt::Key_End, Qt::ControlModifier);
        editor.type(u"y"_s);
        editor.slot.grab();
        EXPECT_EQ(editor.view().text().size(), text.size() + 1);
        EXPECT_TRUE(editor.view().text().endsWith(u"\ny"_s));
    };
    for (const Wrapping wrapping : {Wrapping::off, Wrapping::on}) {
        SCOPED_TRACE(wrapping == Wrapping::on ? "wrapped" : "unwrapped");
        ShownEditor wide;
        wide.slot.setEditor(wide.proxy, ShownEditor::style(), wrapping);
        typeAtTheEnd(wide, longLine);
        wide.key(Qt::Key_Home, Qt::ControlModifier);
        wide.key(Qt::Key_End);
        EXPECT_EQ(wide.text().buffer().selection().position, 100'000);
        if (wrapping == Wrapping::on) {
            EXPECT_EQ(wide.text().scrollOrigin().x(), 0);
            EXPECT_GT(wide.text().scrollOrigin().y(), 0);
        } else {
            EXPECT_GT(wide.text().scrollOrigin().x(), 0);
        }
        ShownEditor tall;
        tall.slot.setEditor(tall.proxy, ShownEditor::style(), wrapping);
        typeAtTheEnd(tall, large);
        EXPECT_GT(tall.text().scrollOrigin().y(), 0);
    }
}

// A large text loaded still shares its characters with the file it came
// from: the editor gets a copy of its own before the first key, so typing
// never copies the whole text. A key typed before that copy comes stays.
TEST(UnifiedTextView, TypingIntoALargeFileCopiesNoneOfIt)
{
    QString file;
    while (file.size() < 1024 * 1024)
        file += u"    int value = compute(1, 2); // a line of a large file\n"_s;
    ShownEditor editor;
    editor.load(QString(), file);
    const auto storage = [&] { return editor.text().buffer().text().constData(); };
    ASSERT_TRUE(waitUntil([&] { return storage() != file.constData(); }));
    editor.key(Qt::Key_End, Qt::ControlModifier);
    const QChar* before = storage();
    editor.type(u"yz"_s);
    EXPECT_EQ(storage(), before);
    EXPECT_TRUE(editor.view().text().endsWith(u"\nyz"_s));

    editor.load(QString(), file);
    editor.key(Qt::Key_End, Qt::ControlModifier);
    editor.type(u"y"_s);
    ASSERT_TRUE(waitUntil([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.view().text(), file + u"y"_s);
}

// A large text loaded as its own base (a file that is only read so far) is
// one text: the editor keeps it in the characters it was given, and only the
// first edit makes the text it types into differ from the base it diffs with.
TEST(UnifiedTextView, ALargeTextLoadedAsItsOwnBaseStaysOneCopyUntilAnEdit)
{
    QString file;
    while (file.size() < 1024 * 1024)
        file += u"2026-12-28T23:00:00.123Z INFO  request 7 served in 12 ms\n"_s;
    // A copy of its own, so that only the editor shares the loader's
    // characters.
    const QString asRead(file.constData(), file.size());
    // How many hold the loader's characters.
    const auto holders = [&file] { return file.data_ptr().d_ptr()->ref_.loadRelaxed(); };
    ASSERT_EQ(holders(), 1);
    ShownEditor editor;
    editor.load(file, file);
    ASSERT_TRUE(waitUntil([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.text().buffer().text().constData(), file.constData());
    // The loader, the text and the base: nothing else holds a copy.
    EXPECT_EQ(holders(), 3);

    editor.key(Qt::Key_End, Qt::ControlModifier);
    editor.type(u"yz"_s);
    EXPECT_EQ(editor.view().text(), asRead + u"yz"_s);
    EXPECT_EQ(file, asRead);
    ASSERT_TRUE(waitUntil([&] { return editor.hunks && editor.hunks->first == 1; }));
    // The base is the text as read: taking the change back leaves that.
    editor.takeBack(0);
    EXPECT_EQ(editor.view().text(), asRead);
}

} // namespace

namespace {

// A long minified line is counted, not laid out, where every unit is one cell
// of a fixed-pitch face: its places, a click's offset and what is painted
// must be where laying the whole line out puts them. The oracle is that
// layout, made here as the view makes its rows.
TEST(UnifiedTextView, ALongLineIsPlacedAndPaintedWhereItsLayoutPutsIt)
{
    std::mt19937 random(88);
    QString line;
    const QString pieces[] = {u"x=f(1);"_s, u"a!==b&&"_s, u"->"_s, u" "_s, u"return{k:'v'}"_s, u"=>"_s};
    while (line.size() < 60'000)
        line += pieces[random() % std::size(pieces)];
    ShownEditor editor;
    editor.load(line, line, SyntaxLanguage::forPath(u"min.js"_s));
    UnifiedTextView& text = editor.text();

    QTextLayout oracle(line, ShownEditor::style().font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    oracle.setTextOption(option);
    oracle.beginLayout();
    oracle.createLine();
    oracle.endLayout();
    const QTextLine laid = oracle.lineAt(0);
    for (const qsizetype offset : {qsizetype(0), qsizetype(1), line.size() / 2, line.size() - 1, line.size()})
        EXPECT_NEAR(text.xOfOffset(offset) - text.textLeft(), laid.cursorToX(int(offset)), 0.01) << offset;
    for (int round = 0; round < 20; ++round) {
        const auto offset = qsizetype(random() % line.size());
        const double x = laid.cursorToX(int(offset)) + text.textLeft();
        EXPECT_NEAR(text.xOfOffset(offset), x, 0.01) << offset;
        EXPECT_EQ(text.offsetAt({x + 1, 10}), offset) << offset;
    }

    // In the middle of the line the typed key and the caret show where the
    // layout puts them.
    const qsizetype middle = line.size() / 2;
    editor.slot.activateWindow();
    text.setFocus();
    ASSERT_TRUE(waitUntil([&] { return text.hasFocus(); }));
    editor.caret(middle);
    text.ensureVisible(middle);
    editor.type(u"W"_s);
    const QImage shot = text.viewport()->grab().toImage();
    const double caretX = text.xOfOffset(middle + 1) - text.scrollOrigin().x();
    const int row = int(text.topOfOffset(middle + 1) + ShownEditor::style().lineHeight / 2 - text.scrollOrigin().y());
    EXPECT_EQ(shot.pixelColor(int(std::round(caretX)), row).rgb(), ShownEditor::style().accent.rgb());
    bool inked = false;
    for (int x = int(caretX) - 12; x < int(caretX) - 2 && !inked; ++x)
        for (int y = row - 6; y < row + 6 && !inked; ++y)
            inked = shot.pixelColor(x, y).rgb() != ShownEditor::style().background.rgb();
    EXPECT_TRUE(inked) << "nothing painted before the caret";
}

} // namespace
