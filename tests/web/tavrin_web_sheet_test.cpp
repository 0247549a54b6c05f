/*
 * Opens the web sheet over a window and follows how it ends: by reaching an address the caller
 * accepts, by the user closing it, or by handing its page to an outside browser. A shared fixture
 * builds the sheets and collects what they report, while the test server records the requests that
 * really went out. Comparing the two shows what was loaded and what was stopped first. A separate
 * test covers an engine module that fails to load.
 */
#include "support/log_lines.h"
#include "support/render_screens.h"
#include "support/wait_until.h"
#include "ui/kit_button.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"
#include "web/tavrin_web_sheet.h"
#include "web/web_engine.h"
#include "web_sites.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class TavrinWebSheetTest : public testing::Test {
protected:
    // The sheet's callbacks write into the fixture, so a sheet must not outlive it. Tests hold the
    // result in a local, which is gone before the fixture's members are.
    std::unique_ptr<TavrinWebSheet> open(const QString& path, TavrinWebSheet::IsDone isDone)
    {
        window.resize(900, 800);
        LookScope::set(&window, galleryLook(Theme::light, 1.0));
        auto sheet = std::make_unique<TavrinWebSheet>(
            u"Install Tavrin on GitHub"_s, WebSites::local(path), std::move(isDone), [this] { ++finished; },
            [this](const QUrl& url) { outside.append(url); }, runsAsRoot, &window);
        window.show();
        sheet->show();
        return sheet;
    }

    // Only the path is compared, so "/done?id=7" is accepted as well.
    static bool isDonePage(const QUrl& url) { return url.path() == u"/done"; }

    QList<QByteArray> served;
    QList<QUrl> outside;
    // Adds up over all sheets of one test; it is not reset when another is opened.
    int finished = 0;
    // Whether the sheets opened from here on run as root.
    WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot;
    QWidget window;
};

TEST_F(TavrinWebSheetTest, AnAcceptedAddressEndsTheSheetWithoutEverBeingLoaded)
{
    WebSites::serve([this](const LoopbackHttpServer::Request& request) {
        // The whole target is kept, query included, so a request for the accepted address would
        // show up as "/done?id=7".
        served.append(request.target);
        if (request.path() == "/install")
            return std::optional(LoopbackHttpServer::Answer{.status = 302, .headers = {{"Location", "/done?id=7"}}});
        return std::optional(WebSites::html("<p>" + request.path() + "</p>"));
    });
    const auto redirected = open(u"/install"_s, &isDonePage);
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));

    // A start the test accepts at once ends before anything is asked of the site.
    const auto atOnce = open(u"/done"_s, &isDonePage);
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    // The redirect's own request is the only one. The sheet stopped at "/done?id=7" before asking
    // for it, and the second sheet asked for nothing.
    EXPECT_EQ(served, QList<QByteArray>{"/install"});

    // Done, Escape and the backdrop all finish a sheet once.
    const auto closing = open(u"/install-page"_s, &isDonePage);
    // Done takes the count from 2 to 3, and Escape on the same sheet must not take it to 4.
    QTest::mouseClick(closing->findChild<QWidget*>(u"webSheetDone"_s), Qt::LeftButton);
    QTest::keyClick(closing.get(), Qt::Key_Escape);
    EXPECT_EQ(finished, 3);
}

TEST_F(TavrinWebSheetTest, EachSheetStartsWithoutTheCookiesOfTheOneBefore)
{
    QList<QByteArray> cookies;
    WebSites::serve([&cookies](const LoopbackHttpServer::Request& request) {
        // Requests without a cookie add an empty entry, so the list's size also counts requests.
        cookies.append(request.headers.value("cookie"));
        if (request.path() == "/sign-in")
            return std::optional(LoopbackHttpServer::Answer{
                .status = 302, .headers = {{"Location", "/home"}, {"Set-Cookie", "session=kiln; Path=/"}}});
        return std::optional(WebSites::html("<p>Home</p>", "Home"));
    });
    const auto never = [](const QUrl&) { return false; };
    {
        const auto first = open(u"/sign-in"_s, never);
        // Two requests make up the sign-in: /sign-in, which sets the cookie, and /home, where the
        // redirect leads and where the cookie comes back.
        ASSERT_TRUE(waitUntil([&] { return cookies.size() == 2; }));
        EXPECT_EQ(cookies.last(), "session=kiln"); // the sheet keeps what a page sets while it lives
    }
    const auto second = open(u"/home"_s, never);
    // The inner block has destroyed the first sheet by now, so the third request shows what a new
    // sheet starts with.
    ASSERT_TRUE(waitUntil([&] { return cookies.size() == 3; }));
    EXPECT_EQ(cookies.last(), QByteArray());
    // Destroying a sheet is not finishing it: the first is gone without its callback having run.
    EXPECT_EQ(finished, 0);
}

// A module the loader could not load, here one that is not there or is no
// library, is said in the app's words; the loader's own go to the log.
TEST(WebEngineLoad, AModuleThatCannotLoadIsSaidInTheAppsWordsAndTheLoadersGoToTheLog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile notALibrary(folder.filePath(u"libtavrin_web_engine.so"_s));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly) && notALibrary.write("not an ELF file") > 0);
    notALibrary.close();
    for (const QString& path : {folder.filePath(u"absent.so"_s), notALibrary.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        QLibrary module(path);
        // The failed attempt has to come first, because it is what gives the module the error text
        // that loadFailure() works from and the log is searched for.
        ASSERT_FALSE(module.load());
        // In place before loadFailure() is called, since that call writes the line looked for
        // below.
        const LogLines log;
        const QString said = WebEngine::loadFailure(module);
        EXPECT_EQ(said, u"Tavrin's browser could not start: a part of this installation is missing or damaged. "
                        "Installing Tavrin again puts it back; until then pages open in your own browser."_s);
        // The path belongs in the log only; the user's sentence is the same for an absent file and
        // a damaged one.
        EXPECT_FALSE(said.contains(path));
        EXPECT_FALSE(LogLines::lines().filter(module.errorString()).isEmpty()) << "the loader's words are not logged";
    }
}

TEST_F(TavrinWebSheetTest, AsRootNoPageLoadsAndTheDesktopsBrowserIsOffered)
{
    WebSites::serve([this](const LoopbackHttpServer::Request& request) {
        served.append(request.target);
        return std::optional(WebSites::html("<p>Install</p>"));
    });
    // Has to be set before open(), which passes the check to the sheet's constructor.
    runsAsRoot = [] { return true; };
    const auto sheet = open(u"/install"_s, &isDonePage);
    EXPECT_EQ(sheet->view(), nullptr);
    auto* offer = sheet->findChild<KitButton*>(u"webSheetOutside"_s);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(std::ranges::any_of(sheet->findChildren<StyledLabel*>(), [](const StyledLabel* label) {
        return label->text() == u"Tavrin's browser does not run while Tavrin runs as root."_s;
    }));
    renderScreens(*sheet, u"web"_s, u"web-sheet-as-root"_s, &window);
    // The offer does two things at once: it hands over the address the sheet was opened with and
    // finishes the sheet.
    QTest::mouseClick(offer, Qt::LeftButton);
    EXPECT_EQ(outside, QList<QUrl>{WebSites::local(u"/install"_s)});
    EXPECT_EQ(finished, 1);
    // Empty even after the click: no request reached the site at any point.
    EXPECT_TRUE(served.isEmpty());
}

TEST_F(TavrinWebSheetTest, Screens)
{
    WebSites::serve([](const LoopbackHttpServer::Request&) {
        return std::optional(WebSites::html("<h2 style='background:#e8e0d0;margin:0;padding:8px'>Install Tavrin</h2>"
                                            "<p>Choose the repositories the app may read.</p>"
                                            "<button>Install</button>",
                                            "Install"));
    });
    const auto sheet = open(u"/install"_s, [](const QUrl&) { return false; });
    QWidget* view = sheet->view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    // The engine paints in a process of its own: the page is there once a
    // grab of it holds more than one colour.
    ASSERT_TRUE(waitUntil([&] {
        // A point near the top middle, where the heading's coloured band lies, is compared with
        // one in the bottom right corner. Before the engine has painted, both have the same
        // colour, and the wait goes on.
        const QImage image = view->grab().toImage();
        return image.pixelColor(image.width() / 2, 12) != image.pixelColor(image.width() - 4, image.height() - 4);
    }));
    renderScreens(*sheet, u"web"_s, u"web-sheet"_s, &window);
}

} // namespace
