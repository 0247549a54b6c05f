/*
 * Opens a WebModal over a window, on pages answered by the loopback sites, and checks its content,
 * keyboard handling, page changes and fallbacks. A test sets its page handler or root check first,
 * then calls open, then mostly waits on conditions, because the engine loads and paints
 * asynchronously. The sheet's close callback only adds to a counter, so a test can go on using a
 * sheet that has asked to close. Addresses sent to the desktop go through a stub xdg-open that
 * writes them to a file, which the tests read back.
 */
#include "agents/stub_program.h"
#include "support/render_screens.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"
#include "ui/titled_button.h"
#include "web/outside_links.h"
#include "web/web_engine.h"
#include "web/web_modal.h"
#include "web/web_page.h"
#include "web_sites.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A window of 1,000 by 700 with the sheet over it, as a bench window holds it.
class WebModalTest : public testing::Test {
protected:
    void open(const QUrl& url)
    {
        window.resize(1000, 700);
        LookScope::set(&window, galleryLook(Theme::dark, 1.0));
        sheet = new WebModal(url, outside, [this] { ++closed; }, runsAsRoot, &window);
        window.show();
        sheet->show();
        QCoreApplication::processEvents();
    }

    // Looked up afresh on each call, because the sheet can replace its page; a reference kept
    // across such a change would point at the old one.
    WebPage& page() const { return *sheet->page(); }

    template <typename T = QWidget> T* child(const QString& name) const { return sheet->findChild<T*>(name); }

    // The engine paints in a process of its own: the page is on screen once a
    // grab of it holds its ink.
    bool waitForPaint()
    {
        return waitUntil([this] {
            const QImage image = page().view()->grab().toImage();
            // Compares a point near the top middle with one near the bottom right corner. On
            // /notes the heading's coloured band starts at the top edge, so the two differ once
            // painted, while a blank grab has one colour throughout.
            return image.pixelColor(image.width() / 2, 12) != image.pixelColor(image.width() - 4, image.height() - 4);
        });
    }

    bool waitForTitle(const QString& title)
    {
        // Both conditions count: a title can arrive while the page is still loading.
        return waitUntil([&] { return page().title() == title && !page().isLoading(); });
    }

    // A click on the page as the user's own. The engine takes clicks only on
    // what it has painted, so the click waits for the page's ink.
    void clickPage(QPoint at)
    {
        // ASSERT_TRUE returns from this helper alone, so a caller goes on and its own next wait
        // fails too.
        ASSERT_TRUE(waitUntil([this] {
            const QImage image = page().view()->grab().toImage();
            const QColor ground = image.pixelColor(image.width() - 1, image.height() - 1);
            // Any sampled pixel unlike the bottom right corner counts as ink. Steps of two in both
            // directions read about a quarter of the pixels.
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    if (image.pixelColor(x, y) != ground)
                        return true;
            return false;
        }));
        QWidget* target = page().view();
        // A web view hands its input to an inner widget through its focus proxy, so the click has
        // to go to the end of that chain.
        while (target->focusProxy())
            target = target->focusProxy();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }

    QList<QUrl> asked;
    OutsideLinks outside{AddressOpener([](const QUrl&) {},
                                       [this](const QUrl& url) {
                                           asked.append(url);
                                           return false;
                                       })};
    // The desktop's opener, alone on the search path: it records the address
    // and ends as `opener` says, or is missing.
    enum class Opener { opens, findsNoBrowser, missing };
    void setOpener(Opener opener)
    {
        // Removing the old stub first is all that `missing` needs: PATH holds only the stub
        // folder, so no system xdg-open can be found instead.
        QFile::remove(stubs.bin() + u"/xdg-open"_s);
        switch (opener) {
        case Opener::opens:
            // Appends one line per call, so repeated openings stay countable. The script keeps to
            // printf, echo and exit, which the shell has built in, as PATH offers no other
            // programs.
            stubs.write(u"xdg-open"_s, "printf '%s\\n' \"$1\" >> '" + stubs.root().toUtf8() + "/asked'\n");
            return;
        case Opener::findsNoBrowser:
            stubs.write(u"xdg-open"_s, "printf '%s\\n' \"$1\" >> '" + stubs.root().toUtf8() +
                                           "/asked'\necho \"xdg-open: no method available\" >&2\nexit 3\n");
            return;
        case Opener::missing:
            return;
        }
    }
    // The addresses the opener was handed, in order.
    QStringList toDesktop() const { return stubs.recorded(u"asked"_s).split(u'\n', Qt::SkipEmptyParts); }
    void SetUp() override
    {
        qputenv("PATH", stubs.bin().toLocal8Bit());
        setOpener(Opener::opens);
    }
    void TearDown() override { qputenv("PATH", m_path); }

    StubPrograms stubs;
    // Read while the fixture is constructed, which is before SetUp replaces PATH, so TearDown can
    // put the real value back.
    QByteArray m_path = qgetenv("PATH");
    int closed = 0;
    // Whether the pages opened from here on run as root.
    WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot;
    QWidget window;
    WebModal* sheet = nullptr;
};

// Answers /notes and /bare specially and every other path, /older and /again included, with "Older
// notes". The link on /notes is fixed over the whole viewport, so a click anywhere on that page
// follows it.
LoopbackHttpServer::Handler pages()
{
    return [](const LoopbackHttpServer::Request& request) {
        if (request.path() == "/notes")
            return std::optional(WebSites::html(
                "<h1 style='background:#e8e0d0;margin:0;padding:8px'>Release notes</h1><p>Kiln 2.4 glazes evenly.</p>"
                "<a href='/older' style='display:block;position:fixed;top:0;left:0;width:100%;height:100%'></a>",
                "Release notes"));
        // Built by hand because WebSites::html always writes a title element.
        if (request.path() == "/bare")
            return std::optional(LoopbackHttpServer::Answer{
                .status = 200, .headers = {{"Content-Type", "text/html"}}, .body = "<p>No title here.</p>"});
        return std::optional(WebSites::html("<p>Older notes</p>", "Older notes"));
    };
}

TEST_F(WebModalTest, ShowsThePagesHostTitleAndAddressAndFollowsItsHistory)
{
    WebSites::serve(pages());
    const QUrl notes = WebSites::local(u"/notes"_s);
    open(notes);
    ASSERT_TRUE(waitForTitle(u"Release notes"_s));
    EXPECT_EQ(sheet->title(), u"127.0.0.1"_s);
    const auto button = [this](const QString& name) {
        for (QWidget* w : sheet->findChildren<QWidget*>())
            if (w->accessibleName() == name)
                return w;
        // The cast gives both returns the type QWidget*; a plain nullptr would make the lambda's
        // return type ambiguous.
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(button(u"Back"_s) && button(u"Forward"_s) && button(u"Reload"_s));
    EXPECT_FALSE(button(u"Back"_s)->isEnabled());
    EXPECT_FALSE(button(u"Forward"_s)->isEnabled());
    EXPECT_FALSE(child(u"browserFailure"_s)->isVisible());

    clickPage(QPoint(200, 200));
    ASSERT_TRUE(waitForTitle(u"Older notes"_s));
    EXPECT_TRUE(button(u"Back"_s)->isEnabled());

    // Ctrl+[ goes back as the button does.
    QTest::keyClick(child(u"browserDone"_s), Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_TRUE(waitForTitle(u"Release notes"_s));
    // Waited for rather than read at once, since the history buttons may update after the title
    // does.
    EXPECT_TRUE(waitUntil([&] { return button(u"Forward"_s)->isEnabled(); }));
    EXPECT_EQ(closed, 0);
}

// Tab goes from the title row through the toolbar into the page, Shift+Tab
// the other way round to the footer; Escape closes the sheet even from inside
// the page, and Return does what the control with the keyboard does, else
// Done.
TEST_F(WebModalTest, TheKeyboardReachesEveryControlAndReturnOrEscapeCloses)
{
    WebSites::serve(pages());
    open(WebSites::local(u"/notes"_s));
    ASSERT_TRUE(waitForTitle(u"Release notes"_s));
    // Focus inside the page sits on a widget of the engine's own, so anything under the view is
    // reported as "page". Controls without an object name go by their accessible name.
    const auto name = [this](QWidget* focus) {
        if (!focus || !sheet->isAncestorOf(focus))
            return u"outside"_s;
        if (page().view()->isAncestorOf(focus))
            return u"page"_s;
        return focus->objectName().isEmpty() ? focus->accessibleName() : focus->objectName();
    };
    const auto walk = [&](Qt::Key key, int steps) {
        QStringList reached;
        // Each walk starts from the sheet itself, so the backward one does not depend on where the
        // forward one ended.
        sheet->setFocus();
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(QApplication::focusWidget(), key);
            reached.append(name(QApplication::focusWidget()));
        }
        return reached;
    };
    // Back and Forward are disabled on a first page and Qt's Tab order skips disabled widgets, so
    // four steps are enough to pass Reload and enter the page.
    const QStringList forward = walk(Qt::Key_Tab, 4);
    EXPECT_TRUE(forward.contains(u"Reload"_s) && forward.contains(u"page"_s)) << forward.join(u' ').toStdString();
    EXPECT_FALSE(forward.contains(u"outside"_s));
    const QStringList backward = walk(Qt::Key_Backtab, 3);
    EXPECT_TRUE(backward.contains(u"openInBrowser"_s) && backward.contains(u"browserDone"_s))
        << backward.join(u' ').toStdString();

    page().view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    // The sheet is still there after Escape, as closing only counted. Return on this button must
    // open the address and close as well, taking the count from 1 to 2.
    QTest::keyClick(child(u"openInBrowser"_s), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return closed == 2; }));
    EXPECT_EQ(toDesktop(), QStringList{WebSites::local(u"/notes"_s).toString()});
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(closed, 3);
}

TEST_F(WebModalTest, AFailedLoadCoversThePageUntilTryAgainLoadsIt)
{
    bool failing = true;
    WebSites::serve([&](const LoopbackHttpServer::Request& request) {
        // While `failing` holds, /again redirects to itself, and the engine gives up on the
        // endless redirect with a load error. Clearing the flag lets the same address answer
        // normally.
        if (failing)
            return std::optional(LoopbackHttpServer::Answer{.status = 302, .headers = {{"Location", "/again"}}});
        return pages()(request);
    });
    open(WebSites::local(u"/again"_s));
    ASSERT_TRUE(waitUntil([&] { return child(u"browserFailure"_s)->isVisible(); }));
    renderScreens(*sheet, u"web"_s, u"browser-failed"_s, &window);

    failing = false;
    QWidget* again = nullptr;
    for (QWidget* w : child(u"browserFailure"_s)->findChildren<QWidget*>())
        if (w->inherits("AccentButton"))
            again = w;
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again, Qt::LeftButton);
    // The cover must go at the click itself, before the new load has finished, and still be gone
    // afterwards.
    EXPECT_FALSE(child(u"browserFailure"_s)->isVisible());
    EXPECT_TRUE(waitForTitle(u"Older notes"_s));
    EXPECT_FALSE(child(u"browserFailure"_s)->isVisible());
}

TEST_F(WebModalTest, ASignedInPageSentElsewhereGivesWayToAFreshPageOfThatSite)
{
    WebSites::serve([](const LoopbackHttpServer::Request& request) {
        // The resolver rule changes only where the connection goes; the Host header still names
        // the site, which lets one server play both.
        if (request.headers.value("host") == "github.com")
            return std::optional(
                WebSites::html("<a href='https://elsewhere.test/story' "
                               "style='display:block;position:fixed;top:0;left:0;width:100%;height:100%'>away</a>",
                               "Signed in"));
        return std::optional(WebSites::html("<p>Elsewhere</p>", "Elsewhere"));
    });
    open(QUrl(u"https://github.com/settings"_s));
    ASSERT_TRUE(waitForTitle(u"Signed in"_s)) << page().problem().value_or(page().title()).toStdString();
    // Kept to tell the pages apart. Once the sheet has moved to another page, this pointer is only
    // compared, not followed.
    const WebPage* first = sheet->page();
    EXPECT_EQ(first->signIn(), LinkPolicy::SignIn::kept);

    clickPage(QPoint(200, 200));
    ASSERT_TRUE(waitUntil([&] { return sheet->page() != first; }));
    ASSERT_TRUE(waitForTitle(u"Elsewhere"_s));
    EXPECT_EQ(page().signIn(), LinkPolicy::SignIn::none);
    EXPECT_EQ(sheet->title(), u"elsewhere.test"_s);
    // The fresh page starts with an empty history, so Back cannot lead to the signed-in page.
    EXPECT_FALSE(page().canGoBack());
    EXPECT_EQ(closed, 0);
}

// The sheet spans the window less its margins, and the page takes the height
// the frame leaves, so the frame's body never needs a scroll bar.
TEST_F(WebModalTest, FillsTheWindowWithoutScrollingItsFrame)
{
    WebSites::serve(pages());
    open(WebSites::local(u"/notes"_s));
    for (double scale : {1.0, 1.6}) {
        LookScope::set(&window, galleryLook(Theme::dark, scale));
        QCoreApplication::processEvents();
        // cardWidth is in unscaled units: the 1,000 pixel window less 96 of margins is 904, which
        // at scale 1.6 is a cardWidth of 565.
        EXPECT_DOUBLE_EQ(sheet->cardWidth() * scale, 904) << scale;
        EXPECT_LE(sheet->card()->width(), window.width()) << scale;
        const QWidget* area = child(u"browserArea"_s);
        // The area's lower edge in the card's coordinates, so it can be compared with the card's
        // height.
        const QPoint bottom = area->mapTo(sheet->card(), QPoint(0, area->height()));
        EXPECT_LE(bottom.y(), sheet->card()->height()) << scale;
        EXPECT_GE(area->height(), 240) << scale;
        for (const QScrollBar* bar : sheet->findChildren<QScrollBar*>())
            EXPECT_FALSE(bar->isVisible() && bar->orientation() == Qt::Vertical) << scale;
    }
}

TEST_F(WebModalTest, Screens)
{
    WebSites::serve(pages());
    open(WebSites::local(u"/notes"_s));
    ASSERT_TRUE(waitForTitle(u"Release notes"_s));
    ASSERT_TRUE(waitForPaint());
    renderScreens(*sheet, u"web"_s, u"browser"_s, &window);
}

TEST_F(WebModalTest, AsRootThePageSaysWhyAndOffersTheDesktopsBrowser)
{
    // Has to be set before open, which passes the check to the sheet. With no engine view there is
    // nothing to load, so no handler is served.
    runsAsRoot = [] { return true; };
    open(WebSites::local(u"/notes"_s));
    EXPECT_EQ(page().view(), nullptr);
    EXPECT_EQ(page().problem(), u"Tavrin's browser does not run while Tavrin runs as root."_s);
    renderScreens(*sheet, u"web"_s, u"browser-as-root"_s, &window);
    auto* offer = sheet->findChild<TitledButton*>(u"browserAgain"_s);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->title(), u"Open in Browser"_s);
    QTest::mouseClick(offer, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(toDesktop(), QStringList{WebSites::local(u"/notes"_s).toString()});
}

// When the desktop's opener finds no browser, or there is none, Open in
// Browser says so, keeps the sheet and offers the address to copy.
TEST_F(WebModalTest, WithNoBrowserToAnswerTheSheetSaysSoAndCopiesTheAddress)
{
    runsAsRoot = [] { return true; };
    for (const Opener opener : {Opener::findsNoBrowser, Opener::missing}) {
        setOpener(opener);
        open(WebSites::local(u"/notes"_s));
        auto* said = child<StyledLabel>(u"noBrowser"_s);
        ASSERT_NE(said, nullptr);
        QTest::mouseClick(child(u"openInBrowser"_s), Qt::LeftButton);
        // The opener runs as a separate process, so its failure is known only some time after the
        // click.
        ASSERT_TRUE(waitUntil([&] { return said->isVisible(); })) << int(opener);
        EXPECT_EQ(closed, 0) << "the sheet stays";
        EXPECT_EQ(said->text(), u"No browser could be started on this computer."_s);
        QWidget* copy = child(u"copyAddress"_s);
        ASSERT_TRUE(copy && copy->isVisible());
        // Only this stub records the address. The file outlives the round, so reading it for
        // `missing` would show the earlier round's line.
        if (opener == Opener::findsNoBrowser) {
            EXPECT_EQ(toDesktop(), QStringList{WebSites::local(u"/notes"_s).toString()});
            renderScreens(*sheet, u"web"_s, u"browser-no-browser"_s, &window);
        }
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), WebSites::local(u"/notes"_s).toString());
        // Deleting the sheet detaches it from the window, so the next round's open does not put a
        // second sheet over the first.
        delete sheet;
    }
}

TEST_F(WebModalTest, AnUntitledPageShowsOnlyItsAddress)
{
    WebSites::serve(pages());
    open(WebSites::local(u"/bare"_s));
    // With no title to wait for, the path shows that the load which ended is the one asked for.
    ASSERT_TRUE(waitUntil([&] { return !page().isLoading() && page().url().path() == u"/bare"; }));
    EXPECT_EQ(page().title(), QString());
    EXPECT_FALSE(child(u"browserFailure"_s)->isVisible());
}

} // namespace
