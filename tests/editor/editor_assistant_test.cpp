#include "assist_project.h"
#include "assisted_editor.h"
#include "lsp/lsp_test_support.h"
#include "support/case_name.h"
#include "support/folder_file.h"
#include "support/peer_language_server.h"
#include "text/tools.h"

#include "editor/card_text.h"
#include "editor/completion_popup.h"
#include "editor/info_popup.h"
#include <QDateTime>

#include <QAction>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString labelOfRow(const AssistedEditor& editor, int row)
{
    return editor.list().items().value(row).label;
}

bool listShows(const AssistedEditor& editor)
{
    return waitUntil([&] { return editor.list().isVisible(); }, assistServerWait);
}

// The stretch of a card's text drawn in the accent colour, as text.
QString accented(const CardText& text, const DiffEditorStyle& style)
{
    for (const QTextLayout::FormatRange& range : text.formats) {
        if (range.format.foreground().color() == style.accent)
            return text.text.mid(range.start, range.length);
    }
    return {};
}

// A peer's project with its main file in an assisted editor, the caret at the
// end of the text.
class AssistedProject : public AssistProject {
protected:
    // False when the test peers are missing or the server did not start.
    bool show(const AssistPeer& peer, const QString& text)
    {
        launch(peer, text);
        if (IsSkipped() || HasFatalFailure())
            return false;
        shown = std::make_unique<AssistedEditor>();
        shown->attach(*server, main, peer.mainName, text);
        shown->caretAtEnd();
        return true;
    }

    std::unique_ptr<AssistedEditor> shown;
};

// The TypeScript project with its main.ts in an assisted editor.
class AssistedTypeScript : public AssistedProject {
protected:
    bool show(const QString& text) { return AssistedProject::show(typeScriptPeer, text); }
};

// Typing a few letters of a function from another file opens the list after
// the pause with that function first; Return inserts it as a call with a stop
// for its required argument and its import above, the signature card shows,
// Escape closes the card before the stops, typing fills the stop, Tab ends
// the stops after the call, and Undo takes back the typing and then the whole
// completion with its import in one step.
TEST_F(AssistedTypeScript, CompletionBecomesACallWithItsImportAndStops)
{
    const QString text = u"const x = 1;\n"_s;
    if (!show(text))
        return;
    AssistedEditor& editor = *shown;

    editor.type(u"debou"_s);
    ASSERT_TRUE(listShows(editor));
    EXPECT_EQ(labelOfRow(editor, 0), u"debounceCall"_s);
    EXPECT_EQ(editor.list().selected(), 0);
    // The selected item is resolved after a pause: its card shows the detail.
    const InfoPopup& detail = editor.list().detail();
    ASSERT_TRUE(waitUntil([&] { return detail.isVisible() && detail.text().text.contains(u"debounceCall"_s); },
                          assistServerWait));
    editor.type(u"n"_s);
    EXPECT_TRUE(editor.list().isVisible());
    EXPECT_EQ(labelOfRow(editor, 0), u"debounceCall"_s);

    editor.key(Qt::Key_Return);
    EXPECT_FALSE(editor.list().isVisible());
    ASSERT_TRUE(waitUntil([&] { return editor.view().text().contains(u"debounceCall(fn)"_s); }, assistServerWait));
    const QString inserted = editor.view().text();
    EXPECT_TRUE(inserted.startsWith(u"import { debounceCall } from \"./helper\""_s)) << inserted.toStdString();
    EXPECT_TRUE(inserted.endsWith(u"const x = 1;\ndebounceCall(fn)"_s)) << inserted.toStdString();
    const qsizetype stop = inserted.indexOf(u"(fn)"_s) + 1;
    EXPECT_EQ(editor.selection().range(), (TextRange{stop, 2}));
    ASSERT_TRUE(editor.holdsStops());
    EXPECT_EQ(editor.text().undoName(), u"Completion"_s);

    ASSERT_TRUE(waitUntil([&] { return editor.signatureCard().isVisible(); }, assistServerWait));
    EXPECT_TRUE(editor.signatureCard().text().text.startsWith(u"debounceCall"_s));
    editor.key(Qt::Key_Escape);
    EXPECT_FALSE(editor.signatureCard().isVisible());
    EXPECT_TRUE(editor.holdsStops());

    editor.type(u"go"_s);
    EXPECT_TRUE(editor.holdsStops());
    editor.key(Qt::Key_Tab);
    EXPECT_TRUE(editor.view().text().endsWith(u"debounceCall(go)"_s)) << editor.view().text().toStdString();
    EXPECT_EQ(editor.selection().range(), (TextRange{editor.view().text().size(), 0}));
    EXPECT_FALSE(editor.holdsStops());

    // The stop's text was typed in two steps; the completion is one.
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text().toStdString(), inserted.toStdString());
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.view().text().toStdString(), (text + u"deboun"_s).toStdString());
}

// The list's own keys: a trigger character opens it, the arrows move its
// selection around the ends, Escape closes only the list, Ctrl-Space opens
// it again, Shift-Return is the text's and Tab accepts. Typing narrows the
// list and closes it on the one exact match, unless it was asked for.
TEST_F(AssistedTypeScript, TypingThroughTheListWithItsKeys)
{
    const QString text = u"const box = { alpha: 1, beta: 2, gamma: 3 };\nconst gammaRay = 4;\nbox"_s;
    if (!show(text))
        return;
    AssistedEditor& editor = *shown;
    CompletionPopup& list = editor.list();

    editor.type(u"."_s);
    ASSERT_TRUE(listShows(editor));
    ASSERT_EQ(list.items().size(), 3);
    EXPECT_EQ(labelOfRow(editor, 0), u"alpha"_s);
    editor.key(Qt::Key_Down);
    EXPECT_EQ(list.selected(), 1);
    editor.key(Qt::Key_Up);
    editor.key(Qt::Key_Up);
    EXPECT_EQ(list.selected(), 2);
    editor.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list.selected(), 0);

    editor.key(Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(editor.view().text(), text + u"."_s);

    editor.key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(listShows(editor));
    editor.type(u"gam"_s);
    EXPECT_EQ(labelOfRow(editor, 0), u"gamma"_s);
    editor.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(editor.view().text().endsWith(u"box.gam\n"_s)) << editor.view().text().toStdString();

    editor.type(u"box.be"_s);
    ASSERT_TRUE(listShows(editor));
    EXPECT_EQ(labelOfRow(editor, 0), u"beta"_s);
    editor.key(Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return editor.view().text().endsWith(u"box.beta"_s); }, assistServerWait))
        << editor.view().text().toStdString();
    EXPECT_FALSE(list.isVisible());

    // A click on a row inserts that item.
    editor.key(Qt::Key_Return);
    editor.type(u"box."_s);
    ASSERT_TRUE(listShows(editor));
    const int row = int(list.rowHeight() * 2.5) + 4;
    QWidget* rows = list.childAt(40, row);
    ASSERT_NE(rows, nullptr);
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->mapFrom(&list, QPoint(40, row)));
    ASSERT_TRUE(waitUntil([&] { return editor.view().text().endsWith(u"box.gamma"_s); }, assistServerWait))
        << editor.view().text().toStdString();

    editor.key(Qt::Key_Return);
    editor.type(u"gammaR"_s);
    ASSERT_TRUE(listShows(editor));
    EXPECT_EQ(labelOfRow(editor, 0), u"gammaRay"_s);
    editor.type(u"ay"_s);
    ASSERT_TRUE(waitUntil([&] { return !list.isVisible(); }, assistServerWait));
    editor.key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(listShows(editor));
    EXPECT_EQ(labelOfRow(editor, 0), u"gammaRay"_s);

    // The context menu offers the same list as Ctrl+Space.
    editor.key(Qt::Key_Escape);
    ASSERT_FALSE(list.isVisible());
    QMenu* menu = editor.openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* suggest = AssistedEditor::entry(*menu, u"Show Completions"_s);
    ASSERT_NE(suggest, nullptr);
    EXPECT_TRUE(suggest->text().endsWith(QKeySequence(Qt::CTRL | Qt::Key_Space).toString(QKeySequence::NativeText)));
    ASSERT_TRUE(AssistedEditor::choose(*menu, u"Show Completions"_s));
    ASSERT_TRUE(listShows(editor));
    EXPECT_EQ(labelOfRow(editor, 0), u"gammaRay"_s);
}

// A server's project whose text declares "total" and a function "f".
struct WordEndRow : AssistPeerRow {
    QString text;
};

class WordEndsOnAServer : public AssistedProject, public testing::WithParamInterface<WordEndRow> {};

// A character that cannot continue a word ends the wait for the list: after
// "total;" (or a blank, a comma, a closing parenthesis) no list opens, so
// Return starts a new line instead of inserting an item. The hover card, which
// waits longer than the list and asks after it, is the barrier.
TEST_P(WordEndsOnAServer, NoListOpensAfterACharacterThatEndsAWord)
{
    const WordEndRow& row = GetParam();
    if (!show(*row.peer, row.text))
        return;
    AssistedEditor& editor = *shown;
    QWidget* viewport = editor.text().viewport();
    for (const QString& typed : {u"total;"_s, u"total "_s, u"total,"_s, u"f(total)"_s}) {
        const QString before = editor.view().text();
        editor.type(typed);
        QTest::mouseMove(viewport, editor.pointAt(row.text.indexOf(u"total"_s) + 2));
        ASSERT_TRUE(waitUntil([&] { return editor.hoverCard().isVisible(); }, assistServerWait))
            << typed.toStdString();
        EXPECT_FALSE(editor.list().isVisible()) << typed.toStdString();
        editor.key(Qt::Key_Return);
        EXPECT_EQ(editor.view().text().toStdString(), (before + typed + u"\n"_s).toStdString());
        QTest::mouseMove(viewport, editor.pointAt(0) + QPoint(0, 400));
        ASSERT_TRUE(waitUntil([&] { return !editor.hoverCard().isVisible(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, WordEndsOnAServer,
    testing::Values(WordEndRow{{"TypeScript", &typeScriptPeer},
                               u"const total = 1;\nfunction f(n: number) { return n; }\n"_s},
                    WordEndRow{{"Pyright", &pyrightPeer}, u"total = 1\ndef f(n):\n    return n\n"_s}),
    AssistPeerRow::nameOf<WordEndRow>);

// Typing "(" after a function shows its signature with the first parameter
// marked, a comma moves the mark to the second, and closing the call hides
// the card once the server has nothing to say there.
TEST_F(AssistedTypeScript, SignatureHelpFollowsTheCall)
{
    const QString text = u"import { debounceCall } from \"./helper\";\n\n// Room for the card above the call.\n\n"_s;
    if (!show(text))
        return;
    AssistedEditor& editor = *shown;
    const InfoPopup& card = editor.signatureCard();

    editor.type(u"debounceCall("_s);
    ASSERT_TRUE(waitUntil([&] { return card.isVisible(); }, assistServerWait));
    EXPECT_TRUE(card.text().text.startsWith(u"debounceCall"_s)) << card.text().text.toStdString();
    EXPECT_TRUE(accented(card.text(), editor.view().style()).startsWith(u"fn"_s));
    // The card sits above the caret's line.
    const int caretTop = editor.text().viewport()->mapTo(&editor.view(), editor.pointAt(text.size())).y() -
                         int(editor.view().style().lineHeight / 2);
    EXPECT_LE(card.geometry().bottom(), caretTop);

    editor.type(u"1,"_s);
    ASSERT_TRUE(waitUntil([&] { return accented(card.text(), editor.view().style()) == u"wait?: number"_s; },
                          assistServerWait));

    editor.key(Qt::Key_End);
    editor.type(u";"_s);
    EXPECT_TRUE(waitUntil([&] { return !card.isVisible(); }, assistServerWait));
}

// Resting the pointer on a word shows its hover card after the pause; moving
// within the word keeps it, moving past the end of the line hides it; a
// Ctrl-click on a name opens its definition through the handle, which moves
// the caret there.
TEST_F(AssistedTypeScript, HoverAndGoToDefinition)
{
    const QString text = u"const value = 1;\nconst doubled = value * 2;\n"_s;
    if (!show(text))
        return;
    AssistedEditor& editor = *shown;
    QWidget* viewport = editor.text().viewport();
    const qsizetype use = text.indexOf(u"value * 2"_s);

    QTest::mouseMove(viewport, editor.pointAt(use + 1));
    ASSERT_TRUE(waitUntil([&] { return editor.hoverCard().isVisible(); }, assistServerWait));
    EXPECT_TRUE(editor.hoverCard().text().text.contains(u"const value"_s))
        << editor.hoverCard().text().text.toStdString();
    // The card stays while the pointer is on any character of the word and
    // goes as it leaves the word at either end, or the line.
    for (const qsizetype within : {use + 3, use, use + 4}) {
        QTest::mouseMove(viewport, editor.pointAt(within));
        EXPECT_TRUE(editor.hoverCard().isVisible()) << within - use;
    }
    QTest::mouseMove(viewport, editor.pointAt(use + 5));
    EXPECT_FALSE(editor.hoverCard().isVisible());
    for (const QPoint away : {editor.pointAt(use - 1), editor.pointAt(text.indexOf(u";\n"_s, use) + 1) + QPoint(200, 0)}) {
        QTest::mouseMove(viewport, editor.pointAt(use + 1));
        ASSERT_TRUE(waitUntil([&] { return editor.hoverCard().isVisible(); }, assistServerWait));
        QTest::mouseMove(viewport, away);
        EXPECT_FALSE(editor.hoverCard().isVisible());
    }

    editor.caret(0);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, editor.pointAt(use + 2));
    ASSERT_TRUE(waitUntil([&] { return !editor.opened.isEmpty(); }, assistServerWait));
    EXPECT_EQ(editor.opened.first().url, main);
    ASSERT_TRUE(waitUntil([&] { return editor.selection().range() == TextRange{6, 5}; }));
}

} // namespace

namespace {

// A server that answers completion with ranges far outside the document, and
// extra edits that run backwards or past its end.
const QByteArray absurdServer =
    R"(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {"triggerCharacters": ["."]}}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "absurd", "sortText": "a", "textEdit": {"range": {"start": {"line": 99999999, "character": -7}, "end": {"line": -4, "character": 9007199254740991}}, "newText": "absurd"}, "additionalTextEdits": [{"range": {"start": {"line": -1, "character": -1}, "end": {"line": 88888888, "character": 5}}, "newText": "X"}, {"range": {"start": {"line": 0, "character": 4000000000}, "end": {"line": 0, "character": 0}}, "newText": "Y"}]}, {"label": "wide", "sortText": "b", "textEdit": {"insert": {"start": {"line": 0, "character": 0}, "end": {"line": 7, "character": 3}}, "replace": {"start": {"line": 1, "character": 99}, "end": {"line": 0, "character": 0}}, "newText": "wide"}}]}
)";

// A server that lists four names that all begin with "re".
const QByteArray namesServer =
    R"(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {}}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "requestValue"}, {"label": "readValue"}, {"label": "renderValue"}, {"label": "recordValue"}]}
)";

// A server that lists one name with a long documentation, so that its
// details card is as wide as a card grows and taller than a few lines.
const QByteArray documentedServer =
    R"(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {}}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "documented", "detail": "function documented(): void", "documentation": "Does what its name says, and says so at length: every word of this sentence is here to make the card as wide as the editor lets a details card grow, so that where it stands depends on the room beside the list.\n\nDoes what its name says, and says so at length: every word of this sentence is here to make the card as wide as the editor lets a details card grow, so that where it stands depends on the room beside the list.\n\nDoes what its name says, and says so at length: every word of this sentence is here to make the card as wide as the editor lets a details card grow, so that where it stands depends on the room beside the list."}]}
)";

// The scripted server with a document open in an assisted editor.
struct ScriptedAssist : ScriptedServer {
    AssistedEditor editor;

    explicit ScriptedAssist(const QString& text, const QByteArray& script = absurdServer) : ScriptedServer(script)
    {
        show(editor, text);
    }
};

// Letters typed in one go ask once, after the pause, for the word they
// started; a word that starts with a digit asks nothing.
TEST(EditorAssistant, TypingAsksOncePerPauseAndNeverForNumbers)
{
    ScriptedAssist scripted(u"let x;\n"_s);
    AssistedEditor& editor = scripted.editor;
    editor.caretAtEnd();
    editor.type(u"9lives "_s);
    editor.type(u"ab"_s);
    ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible(); }));
    const QList<JSON> asked = scripted.fake.received(u"textDocument/completion"_s);
    ASSERT_EQ(asked.size(), 1);
    const JSON& params = *asked.first().find(u"params"_s);
    EXPECT_EQ(params.find(u"position"_s)->integerAt(u"character"_s), 9);
    EXPECT_EQ(params.find(u"context"_s)->integerAt(u"triggerKind"_s), 1);
    EXPECT_EQ(labelOfRow(editor, 0), u"absurd"_s);
}

// Erasing back to a prefix ranked on the way shows its order again, and one
// that leaves the way is ranked among the matches of the longest prefix it
// still extends, or anew.
TEST(EditorAssistant, ErasingAndRetypingShowsEachPrefixsOwnRanking)
{
    ScriptedAssist scripted(u"let x;\n"_s, namesServer);
    AssistedEditor& editor = scripted.editor;
    const auto rows = [&] {
        QStringList labels;
        for (const CompletionItem& item : editor.list().items())
            labels.append(item.label);
        return labels;
    };
    const QStringList all{u"readValue"_s, u"recordValue"_s, u"renderValue"_s, u"requestValue"_s};
    editor.caretAtEnd();
    editor.type(u"re"_s);
    ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible(); }));
    EXPECT_EQ(rows(), all);
    const struct {
        const char* step;
        int key;
        QStringList shown;
    } steps[] = {
        {"q narrows", Qt::Key_Q, {u"requestValue"_s}},
        {"erased back", Qt::Key_Backspace, all},
        {"c narrows another way", Qt::Key_C, {u"recordValue"_s}},
        {"o narrows on", Qt::Key_O, {u"recordValue"_s}},
        {"erased once", Qt::Key_Backspace, {u"recordValue"_s}},
        {"erased twice", Qt::Key_Backspace, all},
        {"erased past the first ranking", Qt::Key_Backspace, all},
        {"n after r", Qt::Key_N, {u"renderValue"_s}},
    };
    for (const auto& step : steps) {
        editor.key(step.key);
        EXPECT_TRUE(editor.list().isVisible()) << step.step;
        EXPECT_EQ(rows(), step.shown) << step.step;
    }
}

// Whatever ranges a server sends, accepting its items changes only the line
// being typed and the places the edits can name, and never hangs or crashes.
TEST(EditorAssistant, AbsurdRangesFromAServerStayInsideTheText)
{
    ScriptedAssist scripted(u"first line\nsecond\nthird line\n"_s);
    AssistedEditor& editor = scripted.editor;

    for (const QString& label : {u"absurd"_s, u"wide"_s}) {
        const qsizetype caret = editor.view().text().indexOf(u"second"_s) + 6;
        editor.caret(caret);
        editor.type(u"."_s);
        ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible(); }));
        while (labelOfRow(editor, editor.list().selected()) != label)
            editor.key(Qt::Key_Down);
        editor.key(Qt::Key_Return);
        const QString changed = editor.view().text();
        EXPECT_TRUE(changed.contains(u"second."_s + label)) << changed.toStdString();
        EXPECT_TRUE(changed.endsWith(u"\nthird line\n"_s)) << changed.toStdString();
        EXPECT_EQ(editor.selection().position, changed.indexOf(label, caret - 6) + label.size());
    }
}

} // namespace

namespace {

// A C file open in clangd from the distribution, beside its compile commands.
class AssistClangd : public testing::Test {
protected:
    static inline const QString mainText = u"int add_numbers(int left, int right) { return left + right; }\n"
                                           u"int add_nothing(void);\n"
                                           u"int main(void) {\n"
                                           u"    return ;\n"
                                           u"}\n"_s;

    void SetUp() override
    {
        const std::optional<QString> clangd = Tools::locate(u"clangd"_s, QDateTime::currentDateTimeUtc());
        if (!clangd)
            GTEST_SKIP() << "clangd isn't on the PATH or in the usual folders";
        root = QFileInfo(m_folder.path()).canonicalFilePath();
        write(
            u"compile_commands.json"_s,
            u"[{\"directory\": \"%1\", \"file\": \"%1/main.c\", \"arguments\": [\"clang\", \"-c\", \"main.c\"]}]"_s.arg(
                root));
        write(u"main.c"_s, mainText);
        url = QUrl::fromLocalFile(root + u"/main.c"_s);
        server = std::make_unique<LanguageServer>(
            u"clangd"_s, JSON(), QUrl::fromLocalFile(root),
            std::make_unique<ProcessTransport>(*clangd, QStringList{u"--background-index=false"_s, u"--log=error"_s},
                                               root, inheritedEnvironment()),
            JSON());
        server->start();
        ASSERT_TRUE(
            waitUntil([&] { return server->state().phase != LanguageServer::Phase::starting; }, realServerWait));
        ASSERT_EQ(server->state().phase, LanguageServer::Phase::running);
        // clangd completes from its parse of the file once it has one, and
        // only from the words of the file before: its first findings say the
        // parse is there.
        bool parsed = false;
        server->onDiagnostics = [&](const QUrl& checked, const LanguageServer::Issues&) {
            parsed = parsed || checked == url;
        };
        server->open(url, u"c"_s, mainText);
        ASSERT_TRUE(waitUntil([&] { return parsed; }, realServerWait));
        server->onDiagnostics = nullptr;
    }

    void TearDown() override
    {
        if (server)
            shutDown(*server);
    }

    QString root;
    QUrl url;
    std::unique_ptr<LanguageServer> server;

private:
    void write(const QString& name, const QString& text) const
    {
        writeInFolder(root, name, text.toUtf8());
    }

    QTemporaryDir m_folder;
};

// clangd's completions come as snippets with a stop per parameter: the best
// match for the typed prefix is first, Tab accepts it with its first
// parameter selected, and Tab walks to the second and then past the call.
TEST_F(AssistClangd, CompletionRanksAndTabWalksTheParameterStops)
{
    AssistedEditor editor;
    editor.attach(*server, url, u"main.c"_s, mainText);
    editor.caret(mainText.indexOf(u"return ;"_s) + 7);

    editor.type(u"add_nu"_s);
    ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible(); }, realServerWait));
    const CompletionItem first = editor.list().items().first();
    EXPECT_EQ(first.filterText.value_or(first.label), u"add_numbers"_s);
    EXPECT_TRUE(first.isSnippet);

    editor.key(Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return editor.view().text().contains(u"add_numbers(int left, int right);"_s); },
                          realServerWait))
        << editor.view().text().toStdString();
    const QString text = editor.view().text();
    const qsizetype call = text.indexOf(u"add_numbers(int left"_s, mainText.indexOf(u"main"_s));
    EXPECT_EQ(editor.selection().range(), (TextRange{call + 12, 8}));
    editor.key(Qt::Key_Tab);
    EXPECT_EQ(editor.selection().range(), (TextRange{call + 22, 9}));
    // The other stop is drawn as a placeholder; the current one is not.
    EXPECT_EQ(editor.view().placeholders(), (QList<TextRange>{{call + 12, 8}}));
    editor.key(Qt::Key_Tab);
    EXPECT_FALSE(editor.holdsStops());
    EXPECT_EQ(editor.selection().range(), (TextRange{call + 32, 0}));
    EXPECT_EQ(editor.view().text(), text);

    // Undo takes the whole completion back; asked again, it goes in with its
    // stops, where Shift-Tab on the first is taken and changes nothing.
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    const QString typed = editor.view().text();
    EXPECT_TRUE(typed.contains(u"return add_nu;"_s)) << typed.toStdString();
    const auto acceptAgain = [&] {
        editor.key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible(); }, realServerWait));
        editor.key(Qt::Key_Tab);
        ASSERT_TRUE(waitUntil([&] { return editor.holdsStops(); }, realServerWait));
    };
    acceptAgain();
    editor.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(editor.selection().range(), (TextRange{call + 12, 8}));
    EXPECT_EQ(editor.view().text(), text);
    // An undo while the stops are active ends them, as does a click outside.
    editor.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(editor.holdsStops());
    EXPECT_EQ(editor.view().text(), typed);
    acceptAgain();
    QTest::mouseClick(editor.text().viewport(), Qt::LeftButton, Qt::NoModifier, editor.pointAt(0));
    EXPECT_FALSE(editor.holdsStops());
    EXPECT_TRUE(editor.view().placeholders().isEmpty());
}

} // namespace

namespace {

// A server whose hover card has a link to the web and one to a file.
const QByteArray linksServer =
    R"json(initialize result {"capabilities": {"textDocumentSync": 2, "hoverProvider": true}}
textDocument/hover result {"contents": {"kind": "markdown", "value": "See [the guide](https://example.com/guide) or [this](file:///etc/passwd)."}}
)json";

// A click on a web link of a card opens it and goes no further; a click on
// the card's plain text is a click in the text underneath.
TEST(EditorAssistant, CardLinksOpenOnlyOnTheWeb)
{
    ScriptedAssist scripted(u"alpha beta gamma\n\n\n\nlast line\n"_s, linksServer);
    AssistedEditor& editor = scripted.editor;
    InfoPopup& card = editor.hoverCard();
    QWidget* viewport = editor.text().viewport();
    QTest::mouseMove(viewport, editor.pointAt(1));
    ASSERT_TRUE(waitUntil([&] { return card.isVisible(); }, assistServerWait));
    const auto inViewport = [&](QPoint onCard) {
        return viewport->mapFrom(&editor.view(), card.mapTo(&editor.view(), onCard));
    };
    QPoint link(0, card.height() / 2);
    while (link.x() < card.width() && !card.linkAt(link))
        link.rx() += 1;
    ASSERT_EQ(card.linkAt(link), QUrl(u"https://example.com/guide"_s));

    editor.caret(3);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, inViewport(link));
    EXPECT_EQ(editor.links, QList<QUrl>{QUrl(u"https://example.com/guide"_s)});
    EXPECT_EQ(editor.text().buffer().selection().position, 3);

    // "this" lost its file link: the click reaches the text under the card.
    const qsizetype plain = card.text().text.indexOf(u"this"_s);
    ASSERT_FALSE(card.text().linkAt(plain).has_value());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, inViewport(QPoint(card.width() - 14, link.y())));
    EXPECT_EQ(editor.links.size(), 1);
    EXPECT_FALSE(card.isVisible());
    EXPECT_NE(editor.text().buffer().selection().position, 3);
}

// A server that completes "line".
const QByteArray linesServer =
    R"json(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {}}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "lineage"}, {"label": "linear"}]}
)json";

// Popups follow their text as it scrolls and hide once it is out of sight.
TEST(EditorAssistant, PopupsHideWhenTheirTextScrollsAway)
{
    QString text;
    for (int line = 0; line < 200; ++line)
        text += u"line %1\n"_s.arg(line);
    ScriptedAssist scripted(text, linesServer);
    AssistedEditor& editor = scripted.editor;
    CompletionPopup& list = editor.list();
    // The list hangs under the start of the text, where its word starts.
    editor.caret(4);
    editor.key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }, assistServerWait));
    const int top = list.y();

    const double lineHeight = editor.view().style().lineHeight;
    editor.text().scrollTo({0, lineHeight / 2});
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.y(), top - int(lineHeight / 2));
    editor.text().scrollTo({0, editor.view().style().lineHeight * 150});
    EXPECT_FALSE(list.isVisible());
}

} // namespace

namespace {

// A server with a list, a signature and a hover card for "value".
const QByteArray callServer =
    R"json(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {}, "signatureHelpProvider": {"triggerCharacters": ["("]}, "hoverProvider": true}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "value"}]}
textDocument/signatureHelp result {"signatures": [{"label": "call(int value)", "parameters": [{"label": [5, 14]}]}], "activeSignature": 0, "activeParameter": 0}
textDocument/hover result {"contents": "int value"}
)json";

// Escape closes the list first and the signature card next; any key hides
// the hover card; losing the keyboard closes them all at once.
TEST(EditorAssistant, EscapeClosesOneThingAtATimeAndLosingFocusAll)
{
    ScriptedAssist scripted(u"call(value)\n"_s, callServer);
    AssistedEditor& editor = scripted.editor;
    const QList<QWidget*> order{&editor.list(), &editor.signatureCard(), &editor.hoverCard()};
    // A call is written, the list asked for, and the pointer rests on a word.
    const auto openAll = [&] {
        editor.type(u"("_s);
        ASSERT_TRUE(waitUntil([&] { return order[1]->isVisible(); }, assistServerWait));
        editor.key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return order[0]->isVisible(); }, assistServerWait));
        QTest::mouseMove(editor.text().viewport(), editor.pointAt(editor.view().text().indexOf(u"value"_s) + 1));
        ASSERT_TRUE(waitUntil([&] { return order[2]->isVisible(); }, assistServerWait));
        ASSERT_TRUE(order[0]->isVisible() && order[1]->isVisible());
    };
    // Focus changes are told only inside the active window.
    editor.slot.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor.slot));
    editor.text().setFocus();
    editor.caret(5);
    openAll();
    const QString opened = editor.view().text();
    // The window's own Escape waits until nothing of the assistant is open.
    int windowEscapes = 0;
    QAction windowEscape;
    windowEscape.setShortcut(Qt::Key_Escape);
    windowEscape.setShortcutContext(Qt::WindowShortcut);
    QObject::connect(&windowEscape, &QAction::triggered, [&] { ++windowEscapes; });
    editor.slot.addAction(&windowEscape);
    const QList<QList<bool>> shown{{false, true, false}, {false, false, false}};
    for (const QList<bool>& expected : shown) {
        editor.key(Qt::Key_Escape);
        EXPECT_EQ(QList<bool>({order[0]->isVisible(), order[1]->isVisible(), order[2]->isVisible()}), expected);
    }
    EXPECT_EQ(windowEscapes, 0);
    editor.key(Qt::Key_Escape);
    EXPECT_EQ(windowEscapes, 1);
    EXPECT_EQ(editor.view().text(), opened);

    openAll();
    QLineEdit elsewhere(&editor.slot);
    elsewhere.show();
    elsewhere.setFocus();
    ASSERT_TRUE(waitUntil([&] { return !editor.text().hasFocus(); }));
    for (QWidget* popup : order)
        EXPECT_FALSE(popup->isVisible());
}

// A server whose one item is a call with two stops.
const QByteArray pairServer =
    R"json(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {}}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "pair", "insertText": "pair(${1:left}, ${2:right})", "insertTextFormat": 2}]}
)json";

// A stop takes the text typed into it: once Tab has moved on, the stop left
// behind is drawn as a placeholder over what was typed.
TEST(EditorAssistant, TypingIntoAStopKeepsItOverTheTypedText)
{
    ScriptedAssist scripted(u"let x;\n"_s, pairServer);
    AssistedEditor& editor = scripted.editor;
    editor.caretAtEnd();
    editor.type(u"pa"_s);
    ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible(); }, assistServerWait));
    editor.key(Qt::Key_Return);
    const qsizetype call = editor.view().text().indexOf(u"pair("_s);
    ASSERT_EQ(editor.view().text().mid(call), u"pair(left, right)"_s);
    EXPECT_EQ(editor.selection().range(), (TextRange{call + 5, 4}));
    editor.type(u"go"_s);
    editor.key(Qt::Key_Tab);
    EXPECT_EQ(editor.view().text().mid(call), u"pair(go, right)"_s);
    EXPECT_EQ(editor.selection().range(), (TextRange{call + 9, 5}));
    EXPECT_EQ(editor.view().placeholders(), (QList<TextRange>{{call + 5, 2}}));
}

} // namespace

namespace {

// The real style-sheet server of the test peers. A hyphen belongs to the word
// being completed, so the list ranks by the whole hyphenated prefix and the
// accepted property replaces all of it. The server's range is the word as it
// was when the list was asked for: letters typed into it while the list is
// open belong to it, so none of the word stays behind the accepted property.
// The server reads the document only when it gets round to a question, so a
// letter that reaches it first changes its answer (the range, and whether a
// ";" follows a property at the caret); the letters after a question go in
// once its list shows, and the answer is always the one for the word asked.
TEST(EditorAssistant, StyleSheetWordsAreReplacedWhole)
{
    const QString program = peerLanguageServer(u"vscode-css-language-server"_s);
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "vscode-css-language-server is not installed in " << TAVRIN_TEST_PEERS;
    QTemporaryDir folder;
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    const LanguageServerSpec& spec = *LanguageServerSpec::matching(u"style.css")->spec;
    LanguageServer server(spec.command, spec.settings, QUrl::fromLocalFile(root),
                          std::make_unique<ProcessTransport>(program, spec.arguments, root, inheritedEnvironment()),
                          spec.initializationOptions);
    server.start();
    ASSERT_TRUE(waitUntil([&] { return server.state().phase != LanguageServer::Phase::starting; }, realServerWait));
    ASSERT_EQ(server.state().phase, LanguageServer::Phase::running);
    struct Row {
        // The rule's line, the caret at its "|", and the line accepting
        // leaves.
        QString line;
        QString typedBeforeTheList;
        QString typedWhileItShows;
        QString accepted;
        QString expected;
    };
    const Row rows[] = {
        {u"  |"_s, u"background-"_s, u"co"_s, u"background-color"_s, u"  background-color: ;"_s},
        {u"  |r"_s, u"c"_s, u"ol"_s, u"color"_s, u"  color: "_s},
    };
    int version = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        const QString text = u".box {\n"_s + QString(row.line).remove(u'|') + u"\n}\n"_s;
        const QUrl url = QUrl::fromLocalFile(root + u"/style"_s + QString::number(++version) + u".css"_s);
        server.open(url, u"css"_s, text);
        AssistedEditor editor;
        editor.attach(server, url, u"style.css"_s, text);
        const qsizetype lineStart = text.indexOf(u'\n') + 1;
        editor.caret(lineStart + row.line.indexOf(u'|'));
        editor.type(row.typedBeforeTheList);
        ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible(); }, realServerWait));
        editor.type(row.typedWhileItShows);
        ASSERT_TRUE(editor.list().isVisible());
        while (labelOfRow(editor, editor.list().selected()) != row.accepted) {
            const int selected = editor.list().selected();
            editor.key(Qt::Key_Down);
            ASSERT_NE(editor.list().selected(), selected) << row.accepted.toStdString() << " is not listed";
        }
        editor.key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return editor.view().text().contains(row.accepted); }, realServerWait));
        const QString changed = editor.view().text();
        EXPECT_EQ(changed.mid(lineStart, changed.indexOf(u'\n', lineStart) - lineStart).toStdString(),
                  row.expected.toStdString());
    }
    shutDown(server);
}

} // namespace

namespace {

// Where the list of a word opens, with the room the editor leaves for its
// details card: the card takes the right, else the left, else the room below
// the list, and the list stays at the word.
struct DetailPlaceCase {
    std::string name;
    int editorWidth;
    // Blanks before the word.
    int indent;
    CompletionPopup::DetailSide side;
    // Empty lines above the word's.
    int linesAbove = 0;
};

class DetailPlacement : public testing::TestWithParam<DetailPlaceCase> {};

TEST_P(DetailPlacement, TheListStaysAtTheWordAndTheCardTakesTheRoom)
{
    const DetailPlaceCase& row = GetParam();
    ScriptedServer scripted(documentedServer);
    AssistedEditor editor({row.editorWidth, 500});
    const QString text = QString(row.linesAbove, u'\n') + QString(row.indent, u' ') + u"do"_s;
    scripted.show(editor, text);
    editor.caretAtEnd();
    editor.key(Qt::Key_Space, Qt::ControlModifier);
    CompletionPopup& list = editor.list();
    const InfoPopup& card = list.detail();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible() && card.isVisible(); }));

    const QRect rows(list.mapTo(&editor.view(), QPoint(list.listLeft(), 0)), QSize(list.listWidth(), 1));
    const QRect shown(card.mapTo(&editor.view(), QPoint(0, 0)), card.size());
    const QPoint wordPoint =
        editor.text().viewport()->mapTo(&editor.view(), editor.pointAt(row.linesAbove + row.indent));
    EXPECT_NEAR(rows.left(), wordPoint.x(), 40);
    EXPECT_EQ(list.detailSide(), row.side);
    switch (row.side) {
    case CompletionPopup::DetailSide::right:
        EXPECT_GT(shown.left(), rows.right());
        break;
    case CompletionPopup::DetailSide::left:
        EXPECT_LT(shown.right(), rows.left());
        break;
    case CompletionPopup::DetailSide::below:
        EXPECT_GT(shown.top(), list.mapTo(&editor.view(), QPoint(0, list.rowHeight())).y());
        break;
    }
    EXPECT_LE(list.geometry().right(), editor.view().width());
    EXPECT_GE(list.geometry().left(), 0);
    // The list opens under the word, and a card below it is cut short to
    // the room there.
    EXPECT_GT(list.geometry().top(), wordPoint.y());
    EXPECT_LE(list.geometry().bottom(), editor.view().height());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetailPlacement,
    testing::Values(DetailPlaceCase{"RoomOnTheRight", 1100, 4, CompletionPopup::DetailSide::right},
                    DetailPlaceCase{"RoomOnlyOnTheLeft", 1100, 80, CompletionPopup::DetailSide::left},
                    DetailPlaceCase{"RoomOnNeitherSide", 900, 30, CompletionPopup::DetailSide::below},
                    DetailPlaceCase{"LittleRoomBelow", 900, 30, CompletionPopup::DetailSide::below, 14}),
    CaseName{});

} // namespace
