#include "editor_fixture.h"
#include "text/syntax_language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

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
void screenEditorShots(const QString& name, const std::function<void(ShownEditor&)>& prepare)
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/editor"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Theme theme : {Theme::dark, Theme::light}) {
        for (const double scale : {1.0, 1.6}) {
            ShownEditor editor({int(760 * scale), int(420 * scale)});
            const Palette& palette = theme == Theme::dark ? Palette::darkTavrin() : Palette::lightTavrin();
            editor.slot.setEditor(editor.proxy, DiffEditorStyle::standard(theme, palette, scale), false);
            prepare(editor);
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

} // namespace
