/*
 * Checks that a notification's destination opens the right section in the right one of two
 * windows. The first test calls the router directly; the second posts through a real notification
 * daemon on a virtual display and clicks there, so the destination has to survive the trip over
 * D-Bus and back. The router knows no windows itself and asks the fixture's hooks for one, which
 * return references to the two states.
 */
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/notification_router.h"
#include "platform/defaults.h"
#include "platform/notifier.h"

#include "support/notification_daemon.h"
#include "support/wait_until.h"
#include "support/xvfb_display.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two windows: one in front, one whose code section shows a checkout.
class NotificationRouterTest : public testing::Test {
protected:
    // The lambdas capture the fixture, so a router built from them must not outlive it; the tests
    // keep theirs local.
    NotificationRouter::Hooks hooks()
    {
        return {.frontState = [this]() -> AppState& { return m_front; },
                .stateShowing = [this](const QString& checkout) -> AppState& {
                    // Compares with the plain path only. The test asks for "/src/other/../side/"
                    // and still expects the side window, so the router has to tidy the path before
                    // it calls this hook.
                    return checkout == u"/src/side"_s ? m_side : m_front;
                }};
    }

    // The order is that of dependence: folder, settings file, shared state, then the two windows
    // built on it.
    QTemporaryDir m_folder;
    Defaults m_defaults{m_folder.filePath(u"settings.ini"_s)};
    AppWide m_wide{m_defaults};
    AppState m_front{m_wide, std::nullopt, std::nullopt};
    AppState m_side{m_wide, std::nullopt, std::nullopt};
};

TEST_F(NotificationRouterTest, EachDestinationOpensItsPlaceInTheRightWindow)
{
    Notifier notifier(QDBusConnection::sessionBus());
    const NotificationRouter router(notifier, hooks());
    const QUuid project = QUuid::createUuid();

    router.open(NotificationDestination::toProject(project));
    EXPECT_EQ(m_front.place().benchSection(), BenchSection::planning);
    EXPECT_EQ(m_front.place().openProjectID(), project);

    // The window showing the checkout takes it, asked for by the path as
    // posted; a checkout no window shows goes to the one in front.
    router.open(NotificationDestination::toCheckout(u"/src/other/../side/"_s));
    EXPECT_EQ(m_side.place().benchSection(), BenchSection::code);
    // The request keeps the path as it was posted; the tidied form serves just to choose the
    // window.
    EXPECT_EQ(m_side.codeRequests().codeCheckoutRequest(), u"/src/other/../side/"_s);
    router.open(NotificationDestination::toCheckout(u"/src/elsewhere"_s));
    EXPECT_EQ(m_front.place().benchSection(), BenchSection::code);
    EXPECT_EQ(m_front.codeRequests().codeCheckoutRequest(), u"/src/elsewhere"_s);

    // The front window was left in the code section, so this also shows the switch back to
    // planning.
    router.open(NotificationDestination::toChange(project, u"PR_kwDOA"_s));
    EXPECT_EQ(m_front.place().benchSection(), BenchSection::planning);
    EXPECT_EQ(m_front.place().openProjectID(), project);
    EXPECT_EQ(m_front.gate().gateProjectID(), project);
    EXPECT_EQ(m_front.gate().gatePullRequestNodeID(), u"PR_kwDOA"_s);

    // The second round starts from the place already open, and must leave it there rather than
    // toggle it.
    for (int time = 0; time < 2; ++time) {
        router.open(NotificationDestination::toServices());
        EXPECT_EQ(m_front.place().benchSection(), BenchSection::dashboard);
        EXPECT_EQ(m_front.place().tavrinTab(), TavrinTab::services);
    }
}

// The desktop's own notification daemon shows the posts and the pointer
// clicks them there: each click reaches the window its notification was
// posted for, found by the id the daemon gave it.
TEST_F(NotificationRouterTest, AClickOnTheDesktopsNotificationLandsInTheRightWindow)
{
    XvfbDisplay display;
    NotificationDaemon daemon;
    auto started = display.start(QSize(800, 600));
    // The daemon needs the display, so it starts only if that succeeded, and the skip message
    // carries the error of whichever step failed.
    if (started)
        started = daemon.start(display);
    if (!started)
        GTEST_SKIP() << "no notification daemon to click: " << started.error().toStdString();
    Notifier notifier(QDBusConnection::sessionBus());
    const NotificationRouter router(notifier, hooks());
    const QUuid project = QUuid::createUuid();
    const struct {
        NotificationDestination destination;
        std::function<bool()> landed;
    } posts[] = {
        {NotificationDestination::toCheckout(u"/src/side"_s),
         [this] { return m_side.codeRequests().codeCheckoutRequest() == u"/src/side"_s; }},
        {NotificationDestination::toProject(project), [&] { return m_front.place().openProjectID() == project; }},
    };
    for (const auto& post : posts) {
        // Earlier notifications stay in the list, so the wait is for one more than before.
        const qsizetype before = daemon.shown().size();
        notifier.post(u"Needs you"_s, u"The agent asks"_s, post.destination);
        ASSERT_TRUE(waitUntil([&] { return daemon.shown().size() == before + 1; })) << "the daemon was never asked";
        const NotificationDaemon::Shown shown = daemon.shown().back();
        EXPECT_EQ(shown.appName, u"Tavrin"_s);
        EXPECT_EQ(shown.summary, u"Needs you"_s);
        EXPECT_EQ(shown.body, u"The agent asks"_s);
        // In the desktop notification protocol "default" is the action sent when the notification
        // itself is clicked.
        EXPECT_EQ(shown.actions, QStringList{u"default"_s});
        const auto clicked = daemon.clickTheOneOnScreen();
        ASSERT_TRUE(clicked) << clicked.error().toStdString();
        // The click comes back through the event loop, so its effect is polled for.
        EXPECT_TRUE(waitUntil(post.landed)) << "the click did not land";
    }
    // Each window got its own destination alone.
    EXPECT_EQ(m_front.codeRequests().codeCheckoutRequest(), std::nullopt);
    EXPECT_EQ(m_side.place().openProjectID(), std::nullopt);
}

} // namespace
