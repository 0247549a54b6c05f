#include "assisted_editor.h"
#include "editor/find_bar.h"
#include "text/syntax_language.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString screenBase = uR"(#include <stdio.h>
#include <stdlib.h>

/* Sums the numbers given on the command line. */
int main(int argc, char **argv)
{
    int total = 0;
    for (int i = 1; i < argc; i++)
        total += atoi(argv[i]);
    printf("%d\n", total);
    return 0;
}
)"_s;

const QString screenWorking = uR"(#include <stdio.h>

/* Sums the numbers given on the command line. */
int main(int argc, char **argv)
{
    long total = 0;
    for (int i = 1; i < argc; i++) {
        total += strtol(argv[i], NULL, 10);
        if (total < 0)
            return 1;
    }
    printf("%ld\n", total);
    return 0;
}
)"_s;

const QString screenConflicted = uR"(int scale(int value)
{
<<<<<<< HEAD
    return value * 2;
||||||| base
    return value;
=======
    return value * factor(value);
>>>>>>> feature/factor
}

int offset(int value)
{
<<<<<<< HEAD
    return value + 1;
=======
    return value - 1;
>>>>>>> feature/factor
}
)"_s;

// Renders `prepare`d editors in both themes at both ends of the text scale
// to screens/editor/<name>-<theme>-<scale>.png.
// Lets the layouts take what the last change asked for, as the event loop
// would before the window is drawn.
void settleShot()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void screenEditorShots(const QString& name, const std::function<void(AssistedEditor&)>& prepare,
                       Wrapping wrapping = Wrapping::off)
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/editor"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Theme theme : {Theme::dark, Theme::light}) {
        for (const double scale : {1.0, 1.6}) {
            AssistedEditor editor({int(760 * scale), int(420 * scale)});
            const Palette& palette = theme == Theme::dark ? Palette::darkTavrin() : Palette::lightTavrin();
            // The kit's parts over the text (the find bar) take the look of
            // the window, as the editor's window gives it.
            LookScope::set(&editor.slot, Look{palette, theme, scale});
            editor.slot.setEditor(editor.proxy, DiffEditorStyle::standard(theme, palette, scale), wrapping);
            prepare(editor);
            settleShot();
            const QString file = u"%1/%2-%3-%4.png"_s.arg(folder, name, theme == Theme::dark ? u"dark"_s : u"light"_s,
                                                          QString::number(scale, 'f', 1));
            ASSERT_TRUE(editor.slot.grab().toImage().save(file)) << file.toStdString();
        }
    }
}

// The editor with removed and added lines, a current hunk, issue lines and
// their underlines, and the places of the word at the caret.
TEST(EditorScreens, DiffBlocksAndGutter)
{
    screenEditorShots(u"editor"_s, [](ShownEditor& editor) {
        editor.load(screenBase, screenWorking, SyntaxLanguage::forPath(u"sum.c"));
        editor.proxy.showIssues({{8, 9, u"implicit declaration of 'strtol'"_s, SyntaxIssue::Severity::warning, {}, {}},
                                 {12, 14, u"format '%ld' expects 'long'"_s, SyntaxIssue::Severity::error, {}, {}}});
        editor.text().scrollTo({0, 0});
        editor.caret(screenWorking.indexOf(u"total"_s) + 2);
    });
}

// The find bar open on a word: the ruler at the right edge marks every line
// it occurs on, over the bars of the changed lines.
TEST(EditorScreens, FindMatchesOnTheRuler)
{
    screenEditorShots(u"editor-find"_s, [](ShownEditor& editor) {
        editor.load(screenBase, screenWorking, SyntaxLanguage::forPath(u"sum.c"));
        editor.text().scrollTo({0, 0});
        FindBar& bar = FindBar::of(editor.view());
        bar.open(FindBar::Rows::findOnly);
        bar.findField().setText(u"total"_s);
        settleShot();
        // The bar is drawn in the editor's look, and its count shows whole.
        EXPECT_EQ(bar.look().palette.panel, editor.view().style().background);
        const auto* count = bar.findChild<StyledLabel*>();
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), bar.count());
        EXPECT_GE(count->width(), count->sizeHint().width()) << count->text().toStdString();
    });
}

// Two merge conflicts, one with the ancestor's lines, their bars, and the
// bracket pair beside the caret.
TEST(EditorScreens, ConflictsAndBrackets)
{
    screenEditorShots(u"editor-conflicts"_s, [](ShownEditor& editor) {
        editor.load(screenConflicted, screenConflicted, SyntaxLanguage::forPath(u"scale.c"));
        editor.text().scrollTo({0, 0});
        editor.caret(screenConflicted.indexOf(u"factor("_s) + 7);
    });
}

const QString screenWrappedBase = uR"(/* Sums the numbers given on the command line. */
int main(int argc, char **argv)
{
    /* Every argument is read as a decimal number; an argument that is not a number counts as zero, as atoi has it. */
    int total = 0;
    for (int i = 1; i < argc; i++)
        total += atoi(argv[i]);
    return 0;
}
)"_s;

const QString screenWrappedWorking = uR"(/* Sums the numbers given on the command line. */
int main(int argc, char **argv)
{
    /* Every argument is read as a decimal number with strtol, which stops at the first character that is not a digit; the sum is kept in a long so large inputs do not overflow it. */
    long total = 0;
    for (int i = 1; i < argc; i++)
        total += strtol(argv[i], NULL, 10);
    printf("%ld\n", total);
    return 0;
}
)"_s;

// Lines wrapped at the editor's width: a long added comment, the long
// removed one it replaced, the places of a word over a row's end, and the
// caret on a second row.
TEST(EditorScreens, WrappedLines)
{
    screenEditorShots(
        u"editor-wrapped"_s,
        [](ShownEditor& editor) {
            editor.load(screenWrappedBase, screenWrappedWorking, SyntaxLanguage::forPath(u"sum.c"));
            editor.proxy.showIssues({{4, {}, u"comment runs long"_s, SyntaxIssue::Severity::warning, {}, {}}});
            editor.text().scrollTo({0, 0});
            editor.caret(screenWrappedWorking.indexOf(u"long so"_s) + 2);
            editor.text().setFocus();
        },
        Wrapping::on);
}

const QString screenScript = uR"(import { readFile } from "node:fs/promises";

// Reads the settings file and falls back to the defaults.
export async function loadSettings(path: string) {
    const text = await readFile(path, "utf8");
    const settings = JSON.parse(text);
    return mergeDefaults(settings, rea
}
)"_s;

// The script in an editor with the help of a server of `script`, with the
// caret after the word being typed; a shot's server lives until the next
// shot's.
void showScript(AssistedEditor& editor, std::unique_ptr<ScriptedServer>& server, const QByteArray& script,
                const QString& text = screenScript)
{
    server = std::make_unique<ScriptedServer>(script);
    server->show(editor, text);
    // The script as it is on disk, so that once typed no line is changed.
    editor.proxy.setBase(screenScript);
    editor.caret(text.indexOf(u"rea\n"_s) + 3);
}

// The completion list under a word being typed, with the selected item's
// detail and documentation beside it.
TEST(EditorScreens, CompletionList)
{
    const QByteArray script =
        R"json(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {"resolveProvider": true}}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "readFile", "kind": 3, "detail": "function readFile(path: PathLike, options?: ReadOptions): Promise<Buffer>", "labelDetails": {"description": "node:fs/promises"}, "documentation": {"kind": "markdown", "value": "Reads the **entire** contents of a file.\n\n```ts\nawait readFile(\"a.txt\", \"utf8\")\n```\nSee [the guide](https://nodejs.org/api/fs.html) for `options`."}}, {"label": "readdir", "kind": 3, "labelDetails": {"description": "node:fs/promises"}}, {"label": "ReadableStream", "kind": 7}, {"label": "readonly", "kind": 14}, {"label": "realpath", "kind": 3, "deprecated": true}, {"label": "reason", "kind": 6}, {"label": "RegExp", "kind": 8}]}
completionItem/resolve echo
)json";
    std::unique_ptr<ScriptedServer> server;
    screenEditorShots(u"editor-completion"_s, [&](AssistedEditor& editor) {
        showScript(editor, server, script);
        editor.key(Qt::Key_Space, Qt::ControlModifier);
        const InfoPopup& detail = editor.list().detail();
        ASSERT_TRUE(waitUntil([&] { return editor.list().isVisible() && detail.isVisible(); }));
    });
}

// The same list at a word near the right edge: the list stays at the word
// and the card takes the room on its left.
TEST(EditorScreens, CompletionListAtTheRightEdge)
{
    const QByteArray script =
        R"json(initialize result {"capabilities": {"textDocumentSync": 2, "completionProvider": {}}}
textDocument/completion result {"isIncomplete": false, "items": [{"label": "readFile", "kind": 3, "detail": "function readFile(path: PathLike): Promise<Buffer>", "documentation": "Reads the **entire** contents of a file."}, {"label": "readdir", "kind": 3}, {"label": "reason", "kind": 6}]}
)json";
    const QString text = u"const merged = mergeDefaults(settings, overrides, fallbacks, rea\n"_s + screenScript;
    std::unique_ptr<ScriptedServer> server;
    screenEditorShots(u"editor-completion-right-edge"_s, [&](AssistedEditor& editor) {
        showScript(editor, server, script, text);
        editor.key(Qt::Key_Space, Qt::ControlModifier);
        CompletionPopup& list = editor.list();
        ASSERT_TRUE(waitUntil([&] { return list.isVisible() && list.detail().isVisible(); }));
        EXPECT_EQ(list.detailSide(), CompletionPopup::DetailSide::left);
    });
}

// The signature card above a call being written, its second parameter marked.
TEST(EditorScreens, SignatureCard)
{
    const QByteArray script =
        R"json(initialize result {"capabilities": {"textDocumentSync": 2, "signatureHelpProvider": {"triggerCharacters": ["(", ","]}}}
textDocument/signatureHelp result {"signatures": [{"label": "mergeDefaults(settings: Settings, fallback: Settings): Settings", "documentation": {"kind": "markdown", "value": "Fills what `settings` leaves out from **fallback**."}, "parameters": [{"label": [14, 32]}, {"label": [34, 52]}]}, {"label": "mergeDefaults(settings: Settings): Settings", "parameters": [{"label": [14, 32]}]}], "activeSignature": 0, "activeParameter": 1}
)json";
    std::unique_ptr<ScriptedServer> server;
    screenEditorShots(u"editor-signature"_s, [&](AssistedEditor& editor) {
        // The call's second argument is typed.
        const QString before = QString(screenScript).remove(u", rea"_s);
        showScript(editor, server, script, before);
        editor.caret(before.indexOf(u"settings\n}"_s) + 8);
        editor.type(u", rea"_s);
        ASSERT_EQ(editor.view().text(), screenScript);
        ASSERT_TRUE(waitUntil([&] { return editor.signatureCard().isVisible(); }));
    });
}

// The hover card over a name, with its declaration as code and a web link.
TEST(EditorScreens, HoverCard)
{
    const QByteArray script =
        R"json(initialize result {"capabilities": {"textDocumentSync": 2, "hoverProvider": true}}
textDocument/hover result {"contents": {"kind": "markdown", "value": "```typescript\nfunction mergeDefaults(settings: Settings, fallback: Settings): Settings\n```\nFills what `settings` leaves out from `fallback`.\n\nSee [the guide](https://example.com/settings)."}}
)json";
    std::unique_ptr<ScriptedServer> server;
    screenEditorShots(u"editor-hover"_s, [&](AssistedEditor& editor) {
        showScript(editor, server, script);
        QTest::mouseMove(editor.text().viewport(), editor.pointAt(screenScript.indexOf(u"mergeDefaults"_s) + 2));
        ASSERT_TRUE(waitUntil([&] { return editor.hoverCard().isVisible(); }));
    });
}

} // namespace
