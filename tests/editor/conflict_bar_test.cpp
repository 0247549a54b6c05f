#include "editor/conflict_bar.h"
#include "editor_fixture.h"
#include "support/git_fixture.h"
#include "support/ink_columns.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScrollBar>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A file whose lines two and nine both branches changed, far enough apart
// for git to leave two conflict regions, and what it reads as each choice
// resolves the first region.
const QString conflictBase = u"one\nshared 2\nthree\nfour\nfive\nsix\nseven\neight\nshared 9\nten\n"_s;

struct ConflictMerge {
    QString head;
    QString conflicted;
};

// Merges branch "feature" into main with the real git and answers main's
// text and the conflicted file git left.
ConflictMerge conflictMerge(const GitFixture& git, bool diff3)
{
    git.init(u"repo"_s);
    git.write(u"repo/file.txt"_s, conflictBase.toUtf8());
    git.commit(u"repo"_s, u"base"_s);
    git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"feature"_s});
    QString theirs = conflictBase;
    theirs.replace(u"shared 2"_s, u"theirs 2"_s).replace(u"shared 9"_s, u"theirs 9"_s);
    git.write(u"repo/file.txt"_s, theirs.toUtf8());
    git.commit(u"repo"_s, u"theirs"_s);
    git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"main"_s});
    QString ours = conflictBase;
    ours.replace(u"shared 2"_s, u"ours 2"_s).replace(u"shared 9"_s, u"ours 9"_s);
    git.write(u"repo/file.txt"_s, ours.toUtf8());
    git.commit(u"repo"_s, u"ours"_s);
    const QString style = diff3 ? u"diff3"_s : u"merge"_s;
    const GitFixture::Output merged =
        git.run(u"repo"_s, {u"-c"_s, u"merge.conflictStyle="_s + style, u"merge"_s, u"feature"_s});
    EXPECT_NE(merged.status, 0);
    QFile file(git.path(u"repo/file.txt"_s));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return {ours, QString::fromUtf8(file.readAll())};
}

// The bars of a git-made conflict resolve its first region as the button
// says in one undo step, with and without the ancestor's lines; the owner
// hears the number of regions, the other bar moves to its own marker line and
// typing goes on in the text.
TEST(ConflictBars, ResolveGitMadeConflictsInOneUndoStep)
{
    struct Choice {
        ConflictChoice choice;
        QString undoName;
        QString firstRegion;
    };
    const QList<Choice> choices{
        {ConflictChoice::current, u"Accept Current Change"_s, u"ours 2\n"_s},
        {ConflictChoice::incoming, u"Accept Incoming Change"_s, u"theirs 2\n"_s},
        {ConflictChoice::both, u"Accept Both Changes"_s, u"ours 2\ntheirs 2\n"_s},
    };
    for (const bool diff3 : {false, true}) {
        GitFixture git;
        const ConflictMerge merge = conflictMerge(git, diff3);
        ASSERT_EQ(merge.conflicted.contains(u"|||||||"_s), diff3);
        for (const Choice& choice : choices) {
            SCOPED_TRACE(choice.undoName.toStdString() + (diff3 ? " diff3" : ""));
            ShownEditor editor;
            editor.load(merge.head, merge.conflicted);
            DiffEditorView& view = editor.view();
            EXPECT_EQ(editor.conflicts, 2);
            ASSERT_EQ(editor.conflictBars().size(), 2);
            const ConflictRegion second = editor.conflictRegions().at(1);

            editor.text().clearFocus();
            QTest::mouseClick(&editor.conflictBars().at(0)->button(choice.choice), Qt::LeftButton);
            const qsizetype cut = merge.conflicted.indexOf(u"<<<<<<<"_s);
            const qsizetype rest = merge.conflicted.indexOf(u"three\n"_s);
            const QString resolved = merge.conflicted.left(cut) + choice.firstRegion + merge.conflicted.mid(rest);
            EXPECT_EQ(view.text(), resolved);
            EXPECT_EQ(editor.text().undoName(), choice.undoName);
            EXPECT_EQ(editor.conflicts, 1);
            ASSERT_EQ(editor.conflictBars().size(), 1);
            const qsizetype shift = second.start - editor.conflictRegions().at(0).start;
            EXPECT_GT(shift, 0);
            EXPECT_EQ(editor.conflictBars().at(0)->geometry().top(),
                      int(view.textView().blocks().lineTop(editor.conflictRegions().at(0).start) -
                          editor.text().scrollOrigin().y()));
            EXPECT_EQ(editor.slot.focusWidget(), &editor.text());

            editor.key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(view.text(), merge.conflicted);
            EXPECT_EQ(editor.conflicts, 2);
            EXPECT_EQ(editor.conflictBars().size(), 2);
            EXPECT_FALSE(editor.text().buffer().canUndo());
        }
    }
}

// Bars cover their marker line across the visible width while the text
// scrolls either way; a read-only editor ignores the buttons.
TEST(ConflictBars, FollowTheTextAndIgnoreReadOnly)
{
    const QString text = u"<<<<<<< mine\n"_s + QString(400, u'x') + u"\n=======\nb\n>>>>>>> yours\n"_s +
                         u"filler\n"_s.repeated(60) + u"<<<<<<<\nc\n=======\nd\n>>>>>>>\n"_s;
    ShownEditor editor({600, 300});
    editor.load(text, text);
    DiffEditorView& view = editor.view();
    UnifiedTextView& textView = editor.text();
    ASSERT_EQ(editor.conflictBars().size(), 2);
    textView.scrollTo({150, 40});
    ASSERT_EQ(textView.scrollOrigin(), QPointF(150, 40));
    for (qsizetype index = 0; index < 2; ++index) {
        const QRect bar = editor.conflictBars().at(index)->geometry();
        EXPECT_EQ(bar.left(), 0);
        EXPECT_EQ(bar.width(), textView.viewport()->width());
        EXPECT_EQ(bar.top(), int(view.textView().blocks().lineTop(editor.conflictRegions().at(index).start) - 40));
        EXPECT_EQ(bar.height(), int(view.style().lineHeight));
    }

    editor.load(text, text, {}, DiffEditorSurface::Access::readOnly);
    QTest::mouseClick(&editor.conflictBars().at(0)->button(ConflictChoice::incoming), Qt::LeftButton);
    EXPECT_EQ(view.text(), text);
    EXPECT_EQ(editor.conflictRegions().size(), 2);
}

// A bar names the sides by their labels, or by what they are when the
// markers have none, in the interface face 1.5 smaller than the code.
TEST(ConflictBars, NameTheSides)
{
    ShownEditor editor;
    editor.load(u""_s, u"<<<<<<< HEAD\na\n=======\nb\n>>>>>>> topic\n<<<<<<<\nc\n=======\nd\n>>>>>>>\n"_s);
    const QList<ConflictBar*> bars = editor.conflictBars();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars.at(0)->label(), u"HEAD  \u2190\u2192  topic"_s);
    EXPECT_EQ(bars.at(0)->button(ConflictChoice::current).toolTip(), u"Keep HEAD \u2014 the green lines"_s);
    EXPECT_EQ(bars.at(1)->label(), u"current  \u2190\u2192  incoming"_s);
    EXPECT_EQ(bars.at(1)->button(ConflictChoice::current).toolTip(),
              u"Keep this branch's side \u2014 the green lines"_s);
    EXPECT_EQ(bars.at(1)->button(ConflictChoice::incoming).toolTip(),
              u"Keep the incoming side \u2014 the blue lines"_s);
    EXPECT_EQ(bars.at(1)->button(ConflictChoice::both).toolTip(), u"Keep both: the green lines, then the blue"_s);
    EXPECT_EQ(bars.at(1)->fill(), editor.view().style().conflictCurrentMarker);

    struct FontCase {
        double scale;
        double size;
    };
    for (const FontCase& example : {FontCase{0.8, 10}, FontCase{1.0, 11.5}, FontCase{1.6, 18.5}}) {
        SCOPED_TRACE(example.scale);
        editor.slot.setEditor(
            editor.proxy, DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), example.scale), Wrapping::off);
        EXPECT_DOUBLE_EQ(editor.conflictBars().at(0)->labelFont().pointSizeF(),
                         GSFont::platformFont(QString(), example.size).pointSizeF());
    }
}

// A painter takes what a font leaves unset from the widget it paints on, and
// an app window's font is the kit's label face, bold and letter-spaced. In
// such a window the titles still fit the widths their buttons ask for, and
// the bar, its label cut short to its room, looks as in a plain window.
TEST(ConflictBars, TitlesAndLabelFitInAWindowWithTheKitsLabelFont)
{
    QWidget plain;
    QWidget window;
    window.setFont(GSFontModifier{GSFont::label, 1.0}.font());
    for (const double scale : {1.0, 1.6}) {
        SCOPED_TRACE(scale);
        const DiffEditorStyle style = DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), scale);
        const auto shown = [&style](QWidget& host) {
            auto bar = std::make_unique<ConflictBar>(&host);
            bar->resize(2000, int(style.lineHeight));
            bar->configure(ConflictRegion{.currentLabel = u"HEAD"_s,
                                          .incomingLabel = u"feature/%1"_s.arg(u"long-branch-"_s.repeated(8))},
                           style, {});
            // Less room than the label needs after the buttons.
            bar->resize(bar->button(ConflictChoice::both).geometry().right() + 300, bar->height());
            return bar;
        };
        const std::unique_ptr<ConflictBar> inPlain = shown(plain);
        const std::unique_ptr<ConflictBar> inWindow = shown(window);
        EXPECT_TRUE(widgetPicture(*inPlain) == widgetPicture(*inWindow)) << "the window's font changed how the bar paints";

        for (const ConflictChoice choice : {ConflictChoice::current, ConflictChoice::incoming, ConflictChoice::both}) {
            KitButton& button = inWindow->button(choice);
            const QSize hint = button.sizeHint();
            // Room to spare on both sides shows the whole title as painted.
            button.resize(hint.width() + 80, hint.height());
            const auto ink = inkColumns(widgetPicture(button));
            ASSERT_TRUE(ink.has_value());
            EXPECT_LE(ink->second - ink->first + 1, hint.width() + 1) << int(choice);
        }
    }
}

// Stepping goes to the first region at or below the top of the view, then
// on, and from the last back to the first, with the caret on the marker
// line; a region that goes away under the step forgets it. Resolving gives
// the text focus however it was asked for.
TEST(ConflictBars, NextConflictStepsAndWraps)
{
    const QString region = u"<<<<<<< a\n1\n=======\n2\n>>>>>>> b\n"_s;
    const QString filler = u"filler\n"_s.repeated(30);
    const QString text = region + filler + region + filler + region;
    ShownEditor editor({600, 300});
    editor.load(text, text);
    DiffEditorView& view = editor.view();
    ASSERT_EQ(editor.conflictRegions().size(), 3);
    editor.text().scrollTo({0, view.textView().blocks().lineTop(20)});
    auto caretLine = [&] { return editor.text().buffer().blockAt(editor.text().buffer().selection().position); };
    for (const qsizetype expected : {1, 2, 0, 1}) {
        editor.proxy.nextConflict();
        EXPECT_EQ(caretLine(), editor.conflictRegions().at(expected).start);
        const double third = view.textView().blocks().lineTop(editor.conflictRegions().at(expected).start) -
                             editor.text().viewport()->height() / 3.0;
        EXPECT_NEAR(editor.text().scrollOrigin().y(),
                    std::clamp<double>(third, 0, editor.text().verticalScrollBar()->maximum()), 1);
    }
    editor.proxy.nextConflict();
    ASSERT_EQ(caretLine(), editor.conflictRegions().at(2).start);
    editor.text().clearFocus();
    view.resolveConflict(0, ConflictChoice::both);
    EXPECT_EQ(editor.slot.focusWidget(), &editor.text());
    EXPECT_EQ(editor.conflicts, 2);
    // The step is forgotten: from the top the next region is the first, not
    // the one after the region the step was at.
    editor.text().scrollTo({0, 0});
    editor.proxy.nextConflict();
    EXPECT_EQ(caretLine(), editor.conflictRegions().at(0).start);
}

} // namespace
