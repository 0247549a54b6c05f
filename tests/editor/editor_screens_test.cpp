#include "editor/card_text.h"
#include "editor/completion_popup.h"
#include "editor/editor_assistant.h"
#include "editor/find_bar.h"
#include "editor/info_popup.h"
#include "editor_fixture.h"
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

void screenEditorShots(const QString& name, const std::function<void(ShownEditor&)>& prepare,
                       Wrapping wrapping = Wrapping::off)
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/editor"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Theme theme : {Theme::dark, Theme::light}) {
        for (const double scale : {1.0, 1.6}) {
            ShownEditor editor({int(760 * scale), int(420 * scale)});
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

// The script in an editor whose assistant has no language source, with the
// caret after the word being typed; the popups are filled by hand.
EditorAssistant& showScript(ShownEditor& editor)
{
    editor.load(screenScript, screenScript, SyntaxLanguage::forPath(u"settings.ts"));
    editor.caret(screenScript.indexOf(u"rea\n"_s) + 3);
    return *editor.view().assistant();
}

// The completion list under a word being typed, with the selected item's
// detail and documentation beside it.
TEST(EditorScreens, CompletionList)
{
    screenEditorShots(u"editor-completion"_s, [](ShownEditor& editor) {
        EditorAssistant& assistant = showScript(editor);
        const qsizetype caret = editor.text().buffer().selection().position;
        assistant.list().show(
            {
                {.label = u"readFile"_s,
                 .kind = 3,
                 .detail = u"function readFile(path: PathLike, options?: ReadOptions): Promise<Buffer>"_s,
                 .description = u"node:fs/promises"_s,
                 .documentation =
                     u"Reads the **entire** contents of a file.\n\n```ts\nawait readFile(\"a.txt\", \"utf8\")\n```\n"
                     u"See [the guide](https://nodejs.org/api/fs.html) for `options`."_s},
                {.label = u"readdir"_s, .kind = 3, .description = u"node:fs/promises"_s},
                {.label = u"ReadableStream"_s, .kind = 7},
                {.label = u"readonly"_s, .kind = 14},
                {.label = u"realpath"_s, .kind = 3, .deprecated = true},
                {.label = u"reason"_s, .kind = 6},
                {.label = u"RegExp"_s, .kind = 8},
            },
            0);
        assistant.place(assistant.list(), caret - 3, EditorAssistant::Side::below);
    });
}

// The signature card above a call being written, its second parameter marked.
TEST(EditorScreens, SignatureCard)
{
    screenEditorShots(u"editor-signature"_s, [](ShownEditor& editor) {
        EditorAssistant& assistant = showScript(editor);
        const qsizetype caret = editor.text().buffer().selection().position;
        const SignatureHelp help{u"mergeDefaults(settings: Settings, fallback: Settings): Settings"_s,
                                 {{14, 18}, {34, 18}},
                                 1,
                                 u"Fills what `settings` leaves out from **fallback**."_s,
                                 std::pair<qint64, qint64>{1, 2}};
        assistant.signatureCard().setText(CardText::signature(help, editor.view().style()));
        assistant.place(assistant.signatureCard(), caret, EditorAssistant::Side::above);
    });
}

// The hover card over a name, with its declaration as code and a web link.
TEST(EditorScreens, HoverCard)
{
    screenEditorShots(u"editor-hover"_s, [](ShownEditor& editor) {
        EditorAssistant& assistant = showScript(editor);
        const qsizetype word = screenScript.indexOf(u"mergeDefaults"_s);
        assistant.hoverCard().setText(CardText::render(
            u"```typescript\nfunction mergeDefaults(settings: Settings, fallback: Settings): Settings\n```\n"
            u"Fills what `settings` leaves out from `fallback`.\n\nSee [the guide](https://example.com/settings)."_s,
            editor.view().style(), 2000));
        assistant.place(assistant.hoverCard(), word, EditorAssistant::Side::above);
    });
}

} // namespace
