/*
 * Checks how markdown text turns into labels, panels and links in a MarkdownView. The fixture
 * shows a text at a given scale and size, lets the layout settle, then finds labels by the plain
 * text they display and compares fonts, colours and positions. Links are tested by emitting the
 * labels' own signal into an opener that records addresses instead of opening them. The last test
 * renders one sample document in the gallery's looks.
 */
#include "codeview/markdown_panel.h"
#include "codeview/markdown_view.h"
#include "support/render_screens.h"
#include "ui/font_faces.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class MarkdownViewTest : public testing::Test {
protected:
    // Shows `text` in a window of the given size and look.
    void show(const QString& text, double scale = 1.0, QSize size = {900, 700})
    {
        LookScope::set(&m_view, galleryLook(Theme::dark, scale));
        m_view.setText(text);
        m_view.resize(size);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        settle();
    }

    // Deletions are sent by hand because processEvents leaves deferred deletes alone when no event
    // loop is running. One pass can post more work, such as a layout after a deletion, hence
    // several rounds.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    QList<QLabel*> labels() const { return m_view.column().findChildren<QLabel*>(); }

    // Compares both the rendered plain text and the raw text, as a label may hold either HTML or
    // plain characters. The first match wins and no match gives null, so a test's texts should be
    // unique.
    QLabel* label(const QString& plain) const
    {
        for (QLabel* label : labels()) {
            QTextDocument document;
            document.setHtml(label->text());
            if (document.toPlainText() == plain || label->text() == plain)
                return label;
        }
        return nullptr;
    }

    // Positions are mapped to the view, so that widgets with different parents can be compared.
    int leftInView(QWidget* widget) const { return widget->mapTo(&m_view, QPoint(0, 0)).x(); }
    // This is the x just past the right edge, which suits comparing right edges with each other.
    int rightInView(QWidget* widget) const { return widget->mapTo(&m_view, QPoint(widget->width(), 0)).x(); }

    MarkdownView m_view;
};

struct HeadingCase {
    int level;
    double size;
    int top;
};

TEST_F(MarkdownViewTest, HeadingsTakeTheirSizeAtTheTextScaleAndTheirTopPadding)
{
    // The view is reused for the second scale with the same heading names. label() takes the first
    // match, so a label left over from the first round would be measured instead.
    for (const double scale : {1.0, 1.6}) {
        show(u"# One\n## Two\n### Three\n#### Four\n##### Five\n###### Six"_s, scale);
        const QStringList names{u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s, u"Five"_s, u"Six"_s};
        for (const HeadingCase& row : {HeadingCase{1, 26, 8}, HeadingCase{2, 21, 8}, HeadingCase{3, 18, 4},
                                       HeadingCase{4, 16, 4}, HeadingCase{5, 15, 4}, HeadingCase{6, 14, 4}}) {
            QLabel* heading = label(names.at(row.level - 1));
            ASSERT_TRUE(heading) << row.level;
            // Builds the expected font the way the platform gives it, so any conversion of sizes
            // applies to both sides. Level 1 at scale 1.6 asks for 26 * 1.6 = 41.6. The top
            // padding below doesn't grow with the scale: it is 8 at both.
            const QFont expected =
                GSFont::platformFont(QString::fromLatin1(FontFaces::sansSemibold), row.size * scale);
            EXPECT_NEAR(heading->font().pointSizeF(), expected.pointSizeF(), 0.01) << row.level << " at " << scale;
            EXPECT_EQ(heading->contentsMargins().top(), row.top) << row.level;
        }
        // The column keeps to its reading width in a wide window.
        EXPECT_EQ(m_view.column().maximumWidth(), int(MarkdownView::readingWidth * scale));
    }
}

TEST_F(MarkdownViewTest, CarriageReturnLineFeedsRenderAsLineFeeds)
{
    // Holds a wrapped paragraph, a plain and a task list item and a fenced block, since a stray
    // carriage return could show in any of them.
    const QString text = u"# Title\n\nA paragraph\nover lines.\n\n- one\n- [x] two\n\n```\ncode\n```\n"_s;
    show(text);
    // View, size and look stay the same for both pictures, so a differing pixel can only come from
    // the line endings.
    const QImage withLineFeeds = m_view.grab().toImage();
    QString crlf = text;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    m_view.setText(crlf);
    settle();
    EXPECT_EQ(m_view.grab().toImage(), withLineFeeds);
}

TEST_F(MarkdownViewTest, AParagraphOverLinesFlowsAsOne)
{
    show(u"one\ntwo\nthree"_s);
    // One label for three source lines: a single line break is a space, not a new paragraph.
    ASSERT_EQ(labels().size(), 1);
    EXPECT_TRUE(label(u"one two three"_s));
}

TEST_F(MarkdownViewTest, OnlyKeptLinksAreAnchorsAndClicksOpenWebAndAskForTheRest)
{
    QList<QUrl> launched;
    QList<QUrl> asked;
    // The first callback takes web addresses, the second the rest that are allowed. Both just
    // record here.
    m_view.setOpener(AddressOpener([&](const QUrl& url) { launched.append(url); },
                                   [&](const QUrl& url) {
                                       asked.append(url);
                                       return false;
                                   }));
    // Of these six only the web and the own link may become anchors. The upper-case scheme checks
    // that it is recognised in any case and kept as written.
    show(u"[web](HTTPS://example.org/a) [own](tavrin://code/x) [file](file:///etc/passwd) "
         u"[script](javascript:alert(1)) [rel](docs/a.md) ![logo](https://example.org/logo.png)"_s);
    ASSERT_EQ(labels().size(), 1);
    const QString html = labels().first()->text();
    EXPECT_TRUE(html.contains(u"href=\"HTTPS://example.org/a\""_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"href=\"tavrin://code/x\""_s));
    // Counting every href shows that the file, script and relative links and the picture left none
    // behind.
    EXPECT_EQ(html.count(u"href="_s), 2) << html.toStdString();
    EXPECT_FALSE(html.contains(u"<img"_s));

    // Emits what a label sends on a click, which reaches the opener without having to find the
    // link's pixels.
    Q_EMIT labels().first()->linkActivated(u"HTTPS://example.org/a"_s);
    Q_EMIT labels().first()->linkActivated(u"tavrin://code/x"_s);
    // A scheme the reader drops is never followed, whatever the label says.
    Q_EMIT labels().first()->linkActivated(u"file:///etc/passwd"_s);
    // QUrl lower-cases the scheme when parsing, on both sides of this comparison. The file address
    // is in neither list, so it was dropped and not asked about.
    EXPECT_EQ(launched, QList<QUrl>{QUrl(u"HTTPS://example.org/a"_s)});
    EXPECT_EQ(asked, QList<QUrl>{QUrl(u"tavrin://code/x"_s)});
}

TEST_F(MarkdownViewTest, TaskListsShowBoxesAndListsIndentByDepth)
{
    show(u"- [ ] later\n- [x] done\n- top\n  - one\n    - two"_s);
    QLabel* open = label(u"☐"_s);
    QLabel* checked = label(u"☑"_s);
    ASSERT_TRUE(open && checked);
    // Matches the dark theme that show() sets. A finished task is drawn in a different ink from an
    // open one.
    const Palette& palette = Palette::darkTavrin();
    EXPECT_EQ(label(u"later"_s)->palette().color(QPalette::WindowText), palette.ink2);
    EXPECT_EQ(label(u"done"_s)->palette().color(QPalette::WindowText), palette.ink3);
    // The marker's column starts 6 in at depth 0 and 42 in at depth 2.
    QList<QLabel*> bullets;
    for (QLabel* each : labels())
        if (each->text() == u"•"_s)
            bullets.append(each);
    ASSERT_EQ(bullets.size(), 3);
    // The open box is at depth 0, so its marker column starts 6 in; taking 6 off gives the list's
    // left edge. From there depth 2 lies at 42, which is 6 plus two steps of 18.
    const int start = leftInView(open) - 6;
    EXPECT_EQ(leftInView(bullets.at(0)) - start, 6);
    EXPECT_EQ(leftInView(bullets.at(2)) - start, 42);
}

TEST_F(MarkdownViewTest, AWideTableScrollsSidewaysAndKeepsItsColumnsAligned)
{
    // Twenty w's have no place to break, which makes the table wider than the 300 pixel window.
    show(u"| Name | Amount |\n|---|--:|\n| coffee | 1 |\n| a rather long name that goes on | 12345 |\n"
         u"| "_s + QString(20, u'w') + u" | 7 |"_s,
         1.0, {300, 400});
    auto* panel = m_view.column().findChild<MarkdownPanel*>();
    ASSERT_TRUE(panel);
    // A maximum above 0 means there is something to scroll to, while the panel itself must stay
    // within the window.
    EXPECT_GT(panel->scroll().horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(panel->width(), 300);
    // The right-aligned column's cells end together, the leading one's start
    // together.
    EXPECT_EQ(rightInView(label(u"Amount"_s)), rightInView(label(u"1"_s)));
    EXPECT_EQ(rightInView(label(u"Amount"_s)), rightInView(label(u"12345"_s)));
    EXPECT_EQ(leftInView(label(u"Name"_s)), leftInView(label(u"coffee"_s)));
}

TEST(MarkdownViewScreens, Document)
{
    MarkdownView view;
    view.setText(u"# Release notes\n\nThe *preview* reads **markdown** files as they will look, with `code spans`, "
                 u"[links](https://example.org) and ~~struck~~ words.\n\n## What changed\n\n- [x] Headings and lists\n"
                 u"- [ ] Pictures stay their alt text\n- Nested items\n  - go in by depth\n    1. and keep numbers\n\n"
                 u"> A quote sits behind its bar.\n> > And quotes nest.\n\n```sh\nmake -j2 && ./run --all\n```\n\n"
                 u"| File | Lines | State |\n|:--|--:|:-:|\n| src/main.cpp | 1204 | changed |\n"
                 u"| README.md | 88 | new |\n\n---\n\nThe end."_s);
    view.resize(720, 900);
    // The callback sets look and size together. At a scale of 1.5 the view becomes 1080 by 1350,
    // so the page grows along with its text.
    renderScreens(view, u"code"_s, u"markdown"_s, [&](Theme theme, double scale) {
        LookScope::set(&view, galleryLook(theme, scale));
        view.resize(int(720 * scale), int(900 * scale));
    });
}

} // namespace
