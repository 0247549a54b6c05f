#include "support/wait_until.h"
#include "support/xvfb_display.h"
#include "web_sites.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The in-app browser in a real window on a display of the test's own, looked
// at on the screen itself: what a grab of the widget shows can differ from
// what reaches the screen, where a page once stayed stale or white until the
// window was resized.
class BrowserOnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"xwd"_s).isEmpty() || QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()) {
            if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
                FAIL() << "Xvfb and xwd are needed";
            GTEST_SKIP() << "Xvfb or xwd is missing";
        }
        const auto started = m_display.start(QSize(1000, 760));
        ASSERT_TRUE(started) << started.error().toStdString();
    }

    void TearDown() override
    {
        m_window.kill();
        m_window.waitForFinished(10'000);
    }

    // Opens the browser on `path` and reads where its controls lie.
    void open(const QString& path)
    {
        QProcessEnvironment environment = m_display.environment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        m_window.setProcessEnvironment(environment);
        m_window.start(QStringLiteral(BROWSER_WINDOW_PROGRAM), {WebSites::local(path).toString()});
        QByteArray said;
        ASSERT_TRUE(waitUntil([&] {
            said += m_window.readAllStandardOutput();
            return said.count('\n') >= 3 || m_window.state() == QProcess::NotRunning;
        })) << m_window.readAllStandardError().constData();
        for (const QByteArray& line : said.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 3)
                m_places.insert(words[0], QPoint(words[1].toInt(), words[2].toInt()));
        }
        ASSERT_EQ(m_places.size(), 3) << said.constData();
    }

    // Whether the page's middle on the screen comes to show `colour`.
    bool shows(const QColor& colour)
    {
        return waitUntil([&] {
            const QImage screen = m_display.grab();
            return !screen.isNull() && screen.pixelColor(m_places.value("page")) == colour;
        });
    }

    void click(const QByteArray& place)
    {
        const QPoint at = m_places.value(place);
        QProcess xdotool;
        xdotool.setProcessEnvironment(m_display.environment());
        xdotool.start(u"xdotool"_s, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s,
                                     u"1"_s});
        ASSERT_TRUE(xdotool.waitForFinished(30'000));
        ASSERT_EQ(xdotool.exitCode(), 0);
    }

    XvfbDisplay m_display;
    QProcess m_window;
    QHash<QByteArray, QPoint> m_places;
};

// A page of one colour, all of it a link to `next` when one is given.
LoopbackHttpServer::Answer colourPage(const QByteArray& colour, const QByteArray& next = {})
{
    const QByteArray fill = "position:fixed;inset:0;display:block;background:" + colour;
    return WebSites::html(next.isEmpty() ? "<div style='" + fill + "'></div>"
                                         : "<a href='" + next + "' style='" + fill + "'></a>");
}

TEST_F(BrowserOnScreen, ThePaintedPageFollowsALoadBackAndReload)
{
    const QColor red(0xcc, 0x33, 0x33), blue(0x33, 0x55, 0xcc), amber(0xe8, 0xa0, 0x20);
    QByteArray firstColour = "#cc3333";
    WebSites::serve([&firstColour](const LoopbackHttpServer::Request& request) {
        if (request.path() == "/second")
            return std::optional(colourPage("#3355cc"));
        return std::optional(colourPage(firstColour, "/second"));
    });
    open(u"/first"_s);
    ASSERT_TRUE(shows(red)) << "the first page never reached the screen";

    // A click on the page loads the next one.
    click("page");
    ASSERT_TRUE(shows(blue)) << "the screen kept the page before the load";

    click("back");
    ASSERT_TRUE(shows(red)) << "the screen kept the page before going back";

    // The same address answers differently now: Reload shows the new answer.
    firstColour = "#e8a020";
    click("reload");
    ASSERT_TRUE(shows(amber)) << "the screen kept the page before the reload";
}

} // namespace
