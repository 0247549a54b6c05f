#include "gate/diff_body.h"
#include "gate/diff_body_canvas.h"
#include "gate/diff_body_notice_view.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/status_colors.h"

#include "patch_file.h"
#include "support/git_fixture.h"
#include "support/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using RowKind = DiffBodyContent::Row::Kind;

GateFile bodyFileOf(const QString& path, std::optional<QString> patch, qint64 additions = 0, qint64 deletions = 0)
{
    ChangedFile changed{.sha = u"0123456789012345678901234567890123456789"_s,
                        .filename = path,
                        .additions = additions,
                        .deletions = deletions,
                        .patch = std::move(patch)};
    return GateFile::fromChangedFiles({changed}).first();
}

// A shown body at a fixed size, in the dark look.
struct ShownBody {
    DiffBody body;
    explicit ShownBody(QSize size = {900, 600})
    {
        LookScope::set(&body, Look{});
        body.resize(size);
        body.show();
    }
    void show(DiffBody::Input input)
    {
        body.setInput(std::move(input));
        QCoreApplication::processEvents();
    }
};

// Whether any pixel of `area` lies within `tolerance` of `colour` on each channel.
bool bodyAreaHas(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

// The rows of the canvas of one layout kind.
QList<DiffBodyContent::Row> bodyLineRows(const DiffBodyCanvas& canvas)
{
    QList<DiffBodyContent::Row> rows;
    for (const DiffBodyContent::Row& row : canvas.content().rows)
        if (row.isLine())
            rows.append(row);
    return rows;
}

} // namespace

// A real diff of two commits, in both layouts: every row shows the line that
// stands at its numbers in the old and the new file, a band heads each hunk,
// and the scroller marks each run of the file.
TEST(DiffBody, LaysOutARealCommitsDiffInBothLayouts)
{
    GitFixture git;
    const QString repo = git.path(u"repo"_s);
    git.init(repo);
    QStringList before;
    for (int i = 1; i <= 80; ++i)
        before.append(u"int value%1 = %1;"_s.arg(i));
    QStringList after = before;
    after[4] = u"int value5 = 500;"_s;
    after.insert(30, u"int inserted = 0;"_s);
    after.removeAt(61);
    after.removeAt(61);
    git.write(u"repo/src/values.c"_s, (before.join(u'\n') + u'\n').toUtf8());
    const QString first = git.commit(repo);
    git.write(u"repo/src/values.c"_s, (after.join(u'\n') + u'\n').toUtf8());
    const QString second = git.commit(repo);
    const QList<PatchFile> patch = PatchFile::split(git.git(repo, {u"diff"_s, first, second}));
    ASSERT_EQ(patch.size(), 1);

    ShownBody shown;
    const GateFile file = bodyFileOf(patch[0].newPath, patch[0].diff);
    for (const DiffMode mode : {DiffMode::unified, DiffMode::split}) {
        shown.show({file, mode, u"GitHub"_s, {}, {}});
        const DiffBodyCanvas& canvas = *shown.body.canvas();
        ASSERT_FALSE(shown.body.showsNotice());
        const QList<DiffBodyContent::Row> rows = bodyLineRows(canvas);
        EXPECT_EQ(std::ranges::count(canvas.content().rows, RowKind::header, &DiffBodyContent::Row::kind), 3)
            << int(mode);
        int changed = 0;
        for (const DiffBodyContent::Row& row : rows) {
            const DiffLine* left = canvas.content().lineAt(row.left);
            const DiffLine* right = canvas.content().lineAt(row.right);
            if (left && left->oldNumber) {
                EXPECT_EQ(before.value(*left->oldNumber - 1), left->text);
            }
            if (right && right->newNumber) {
                EXPECT_EQ(after.value(*right->newNumber - 1), right->text);
            }
            changed += canvas.content().kindOf(row) == DiffLine::Kind::context ? 0 : 1;
        }
        // Unified: one changed line, one added, two removed, one added for the
        // changed one. Split: the change is one pair, then one added row and
        // one removed row for the two removed lines (one row each).
        EXPECT_EQ(changed, mode == DiffMode::unified ? 5 : 4);
        ASSERT_TRUE(shown.body.scroll()->marks());
        const QList<ScrollMark> marks = *shown.body.scroll()->marks();
        EXPECT_EQ(marks.size(), canvas.content().runs.size());
        EXPECT_EQ(marks.size(), mode == DiffMode::unified ? 4 : 3);
        for (qsizetype i = 1; i < marks.size(); ++i)
            EXPECT_LE(marks.at(i - 1).bottom, marks.at(i).top);
    }
}

// With a known language the code shows in syntax colours, tokenized per hunk
// so a comment opened on a removed line and closed on an added one colours the
// lines between; with an unknown one, added lines show in green.
TEST(DiffBody, ColoursCodeBySyntaxAcrossTheLinesOfAHunk)
{
    const QString patch = u"@@ -1,3 +1,3 @@\n int a;\n-/* opened here\n+still inside\n+closed */ int b;"_s;
    ShownBody shown;
    shown.show({bodyFileOf(u"src/a.c"_s, patch), DiffMode::unified, u"GitHub"_s, {}, {}});
    DiffBodyCanvas& canvas = *shown.body.canvas();
    ASSERT_TRUE(waitUntil([&] { return canvas.isColoured(); }));
    ASSERT_EQ(canvas.tokens().size(), 4);
    EXPECT_EQ(canvas.tokens().at(2), (QList<Syntax::Token>{{{0, 12}, SyntaxKind::comment}}));
    EXPECT_EQ(canvas.tokens().at(3).first(), (Syntax::Token{{0, 9}, SyntaxKind::comment}));

    // Row 3 is the added line inside the comment: comment colour, no green.
    const QRect inside = canvas.geometry().rowRect(3).toRect().adjusted(int(canvas.geometry().codeLeft()), 0, 0, 0);
    const QImage coloured = canvas.grab(inside).toImage();
    EXPECT_TRUE(bodyAreaHas(coloured, coloured.rect(), color(SyntaxKind::comment, Theme::dark)));
    EXPECT_FALSE(bodyAreaHas(coloured, coloured.rect(), themeGreen(Theme::dark)));

    shown.show({bodyFileOf(u"notes.unknown"_s, patch), DiffMode::unified, u"GitHub"_s, {}, {}});
    EXPECT_FALSE(canvas.isColoured());
    const QImage plain = canvas.grab(inside).toImage();
    EXPECT_TRUE(bodyAreaHas(plain, plain.rect(), themeGreen(Theme::dark)));
}

// Files whose diff cannot be shown get the notice that says why, naming the
// forge: a patch left out for its size, a binary file and a rename without
// edits from a real git diff.
TEST(DiffBody, ShowsANoticeForFilesWithoutAPatch)
{
    GitFixture git;
    const QString repo = git.path(u"repo"_s);
    git.init(repo);
    git.write(u"repo/logo.png"_s, QByteArray("\x89PNG\x00\x01", 6));
    git.write(u"repo/old.txt"_s, "kept as it is\n");
    const QString first = git.commit(repo);
    git.write(u"repo/logo.png"_s, QByteArray("\x89PNG\x00\x02", 6));
    git.git(repo, {u"mv"_s, u"old.txt"_s, u"new.txt"_s});
    const QString second = git.commit(repo);
    const QList<PatchFile> patch = PatchFile::split(git.git(repo, {u"diff"_s, u"-M"_s, first, second}));
    ASSERT_EQ(patch.size(), 2);
    ASSERT_EQ(patch[0].content, PatchFile::Content::binary);
    ASSERT_EQ(patch[1].content, PatchFile::Content::none);
    const auto patchText = [](const PatchFile& file) {
        return file.content == PatchFile::Content::text ? std::optional(file.diff) : std::nullopt;
    };

    struct Case {
        const char* name;
        GateFile file;
        QString forge;
        QString title;
        QString bodyStart;
    };
    const QList<Case> cases = {
        {"too large", bodyFileOf(u"big.sql"_s, std::nullopt, 1200, 30), u"GitLab"_s,
         u"This patch is too large to fetch"_s,
         u"GitLab omits the patch above a size limit, and this file is 1200 added and 30 removed lines. There is "
         u"no API"_s},
        {"binary", bodyFileOf(patch[0].newPath, patchText(patch[0])), u"GitHub"_s,
         u"Binary file \u2014 no patch exists"_s, u"GitHub never sends a patch for binary files."_s},
        {"rename without edits", bodyFileOf(patch[1].newPath, patchText(patch[1])), u"GitHub"_s,
         u"GitHub sent no diff for this one"_s, u"Every count on this file came back zero, which GitHub does"_s},
    };
    ShownBody shown;
    for (const Case& c : cases) {
        shown.show({c.file, DiffMode::split, c.forge, {}, {}});
        EXPECT_TRUE(shown.body.showsNotice()) << c.name;
        EXPECT_EQ(shown.body.notice()->title(), c.title) << c.name;
        EXPECT_TRUE(shown.body.notice()->body().startsWith(c.bodyStart)) << c.name;
        EXPECT_TRUE(shown.body.canvas()->content().rows.isEmpty()) << c.name;
    }
    // A file with a patch after a notice shows its rows again.
    shown.show({bodyFileOf(u"a.txt"_s, u"@@ -1 +1 @@\n-a\n+b"_s), DiffMode::split, u"GitHub"_s, {}, {}});
    EXPECT_FALSE(shown.body.showsNotice());
}

// What a patch that stops short holds is shown, with a band that says the
// hunk lacks lines; files far larger than the view, a line of a megabyte
// among them, are measured whole and paint the part in view at either end.
TEST(DiffBody, ShowsWhatItCanOfCutAndHugePatches)
{
    QString many = u"@@ -0,0 +1,50000 @@\n"_s;
    for (int i = 1; i <= 50000; ++i)
        many += u"+const line%1 = \"%1\";\n"_s.arg(i);
    many.chop(1);
    QString wide = u"@@ -1,2 +1,2 @@\n-var a = 1;\n+"_s;
    for (int i = 0; wide.size() < 1'000'000; ++i)
        wide += u"var x%1 = \"\t%1\"; "_s.arg(i);
    wide += u"\n end();"_s;
    const QString cut = u"@@ -1,9 +1,9 @@\n a\n-b\n+c"_s;

    struct Case {
        const char* name;
        QString patch;
        qsizetype unifiedRows;
        qsizetype splitRows;
    };
    const QList<Case> cases = {
        {"cut hunk", cut, 5, 4},
        {"50,000 lines", many, 50001, 50001},
        {"a megabyte line", wide, 4, 3},
    };
    ShownBody shown;
    for (const Case& c : cases) {
        for (const DiffMode mode : {DiffMode::unified, DiffMode::split}) {
            shown.show({bodyFileOf(u"big.js"_s, c.patch), mode, u"GitHub"_s, {}, {}});
            DiffBodyCanvas& canvas = *shown.body.canvas();
            EXPECT_EQ(canvas.content().rows.size(), mode == DiffMode::unified ? c.unifiedRows : c.splitRows)
                << c.name;
            QScrollBar* bar = shown.body.scroll()->verticalScrollBar();
            const int viewport = shown.body.scroll()->viewport()->height();
            EXPECT_EQ(canvas.height(), std::max(viewport, int(std::ceil(canvas.geometry().height())))) << c.name;
            EXPECT_FALSE(canvas.grab(QRect(0, 0, canvas.width(), viewport)).isNull()) << c.name;
            bar->setValue(bar->maximum());
            EXPECT_FALSE(canvas.grab(QRect(0, bar->value(), canvas.width(), viewport)).isNull()) << c.name;
        }
        EXPECT_TRUE(waitUntil([&] { return shown.body.canvas()->isColoured(); })) << c.name;
    }
    const DiffBodyCanvas& canvas = *shown.body.canvas();
    EXPECT_EQ(canvas.content().rows.last().kind, RowKind::split);
    EXPECT_GT(canvas.geometry().rowRect(1).height(), 100 * canvas.geometry().linePitch());

    shown.show({bodyFileOf(u"cut.txt"_s, cut), DiffMode::unified, u"GitHub"_s, {}, {}});
    EXPECT_EQ(shown.body.canvas()->content().rows.last().kind, RowKind::cut);
    EXPECT_EQ(shown.body.canvas()->content().missingLines(shown.body.canvas()->content().rows.last()), 7);
}

// A noted line shows its marker always, another only under the pointer, none
// without a note action; the marker passes the new number, or the old one of
// a removed line.
TEST(DiffBody, NoteMarkersPassTheirLinesNumber)
{
    const QString patch = u"@@ -10,2 +20,2 @@\n same\n-gone\n+come"_s;
    ShownBody shown;
    std::optional<qint64> noted;
    const auto onNote = [&](qint64 line) { noted = line; };
    shown.show({bodyFileOf(u"a.txt"_s, patch), DiffMode::unified, u"GitHub"_s, {21}, onNote});
    DiffBodyCanvas& canvas = *shown.body.canvas();
    // Rows: the band, "same" (old 10, new 20), "gone" (old 11), "come" (new 21).
    EXPECT_EQ(canvas.noteLineOf(1), 20);
    EXPECT_EQ(canvas.noteLineOf(2), 11);
    EXPECT_EQ(canvas.noteLineOf(3), 21);
    EXPECT_FALSE(canvas.showsMarker(2));
    EXPECT_TRUE(canvas.showsMarker(3));

    const auto markerAt = [&](qsizetype row) { return QPoint(7, int(canvas.geometry().rowRect(row).top()) + 5); };
    QTest::mouseMove(&canvas, markerAt(2));
    ASSERT_TRUE(waitUntil([&] { return canvas.hoveredLine() == 1; }));
    EXPECT_TRUE(canvas.showsMarker(2));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, markerAt(2));
    EXPECT_EQ(noted, 11);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, markerAt(3));
    EXPECT_EQ(noted, 21);
    for (const auto& [row, tip] : {std::pair(qsizetype(2), u"Note something about line 11"_s),
                                   std::pair(qsizetype(3), u"A note on line 21"_s)}) {
        QHelpEvent help(QEvent::ToolTip, markerAt(row), canvas.mapToGlobal(markerAt(row)));
        QCoreApplication::sendEvent(&canvas, &help);
        EXPECT_EQ(QToolTip::text(), tip);
    }

    noted.reset();
    shown.show({bodyFileOf(u"a.txt"_s, patch), DiffMode::unified, u"GitHub"_s, {21}, {}});
    EXPECT_FALSE(canvas.showsMarker(3));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, markerAt(3));
    EXPECT_FALSE(noted);
}

// Another file starts at the top with its own colours; the same file in the
// other layout keeps its colours.
TEST(DiffBody, AnotherFileStartsAtTheTopAndDropsTheColoursOfTheLast)
{
    QString patch = u"@@ -0,0 +1,400 @@\n"_s;
    for (int i = 1; i <= 400; ++i)
        patch += u"+int line%1;\n"_s.arg(i);
    ShownBody shown;
    const GateFile first = bodyFileOf(u"one.c"_s, patch);
    shown.show({first, DiffMode::unified, u"GitHub"_s, {}, {}});
    DiffBodyCanvas& canvas = *shown.body.canvas();
    ASSERT_TRUE(waitUntil([&] { return canvas.isColoured(); }));
    QScrollBar* bar = shown.body.scroll()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);

    shown.show({first, DiffMode::split, u"GitHub"_s, {}, {}});
    EXPECT_TRUE(canvas.isColoured());
    EXPECT_GT(bar->value(), 0);

    shown.show({bodyFileOf(u"two.txt"_s, patch), DiffMode::split, u"GitHub"_s, {}, {}});
    EXPECT_FALSE(canvas.isColoured());
    EXPECT_EQ(bar->value(), 0);
}

// Dragging over a line's code chooses a stretch of its text, tabs counted as
// the columns they take on screen; Copy puts exactly that text on the
// clipboard. In split rows the side pressed is the one chosen.
TEST(DiffBody, DraggingChoosesCodeAndCopyTakesIt)
{
    const QString patch = u"@@ -1 +1 @@\n-\told = 1;\n+\tnew = 2;"_s;
    ShownBody shown;
    for (const DiffMode mode : {DiffMode::unified, DiffMode::split}) {
        shown.show({bodyFileOf(u"a.txt"_s, patch), mode, u"GitHub"_s, {}, {}});
        DiffBodyCanvas& canvas = *shown.body.canvas();
        const DiffBodyGeometry& geometry = canvas.geometry();
        // Unified: the added line is row 2; split: the pair is row 1, its
        // right side the added line.
        const qsizetype row = mode == DiffMode::unified ? 2 : 1;
        const double left = (mode == DiffMode::split ? geometry.halfWidth() : 0) + geometry.codeLeft();
        const double advance = geometry.metrics().advance;
        const int y = int(geometry.rowRect(row).top()) + 4;
        // The tab takes columns 0 to 3; "new" stands at columns 4 to 6.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(int(left + 4 * advance), y));
        QTest::mouseMove(&canvas, QPoint(int(left + 7 * advance), y));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(int(left + 7 * advance), y));
        EXPECT_EQ(canvas.selectedText(), u"new"_s) << int(mode);
        canvas.setFocus();
        QTest::keyClick(&canvas, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"new"_s) << int(mode);
        QGuiApplication::clipboard()->clear();
    }
}

// After a click in the diff, Copy stays with the diff and every other key
// reaches the screen around it: the arrows are the screen's, not the
// scroller's.
TEST(DiffBody, KeysOtherThanCopyReachTheScreenAround)
{
    class Screen : public QWidget {
    public:
        QList<int> keys;

    protected:
        void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
    };
    Screen screen;
    LookScope::set(&screen, Look{});
    auto* body = new DiffBody(&screen);
    body->resize(600, 300);
    screen.resize(600, 300);
    screen.show();
    QString patch = u"@@ -0,0 +1,100 @@\n"_s;
    for (int i = 1; i <= 100; ++i)
        patch += u"+line %1\n"_s.arg(i);
    body->setInput({bodyFileOf(u"a.txt"_s, patch), DiffMode::unified, u"GitHub"_s, {}, {}});
    QCoreApplication::processEvents();
    DiffBodyCanvas& canvas = *body->canvas();
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(200, 40));
    ASSERT_TRUE(canvas.hasFocus());
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_PageDown})
        QTest::keyClick(&canvas, key);
    EXPECT_EQ(screen.keys, (QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_PageDown}));
    EXPECT_EQ(body->scroll()->verticalScrollBar()->value(), 0);
}
