// The services tab in the real window, signed in to the account's stand-in: a
// platform is added with the tab's own controls, its status feed then reports
// an outage, the tab shows it and the desktop's own notification daemon shows
// one notification. Clicking that notification on the screen brings the window
// back from a project page to the services tab.

#include "real_window.h"

#include "platform/defaults_keys.h"
#include "support/account/account_stand_in.h"
#include "support/notification_daemon.h"
#include "support/secret_service_test.h"
#include "support/status_feed_stand_in.h"
#include "support/waiting_tokens.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

TEST_F(RealWindow, AnOutageOfAnAddedPlatformShowsAndItsNotificationLeadsBackToTheServicesTab)
{
    auto made = AccountStandIn::create();
    ASSERT_TRUE(made) << made.error().toStdString();
    AccountStandIn& account = **made;
    const QByteArray user = account.addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    ASSERT_TRUE(WaitingTokens::save(appTokens(), QString::fromLatin1(account.refreshToken(user)),
                                    SupabaseAuth::refreshTokenItem.toString()));
    StatusFeedStandIn feeds({u"npm"_s});
    NotificationDaemon notifications;
    const auto daemonStarted = notifications.start(m_xvfb);
    ASSERT_TRUE(daemonStarted) << daemonStarted.error().toStdString();
    // The window opens on the services tab.
    const auto onServices = [](Defaults& defaults) {
        defaults.setString(DefaultsKeys::benchSection, u"dashboard"_s);
        defaults.setString(DefaultsKeys::tavrinTab, u"services"_s);
    };
    {
        Defaults defaults(settingsPath());
        defaults.setString(DefaultsKeys::supabaseURL, account.baseAddress().toString());
        defaults.setString(DefaultsKeys::supabaseAnonKey, QString::fromLatin1(account.anonKey()));
        onServices(defaults);
        feeds.pointAt(defaults);
    }
    // The session's keychain and notification daemon are the test's own.
    shareSessionBus();
    ASSERT_NO_FATAL_FAILURE(launch());

    // The twin is signed in to the same account, so its tab is laid out as
    // the real one.
    HTTPTransport transport;
    const TokenStore twinTokens(freshTestKeychain());
    ASSERT_TRUE(WaitingTokens::save(twinTokens, QString::fromLatin1(account.refreshToken(user)),
                                    SupabaseAuth::refreshTokenItem.toString()));
    const auto forget =
        qScopeGuard([&] { WaitingTokens::removeAccount(twinTokens, SupabaseAuth::refreshTokenItem.toString()); });
    SupabaseAuth twinAccount(BackendConfig{.baseURL = account.baseAddress(), .anonKey = account.anonKey(), .siteURL = {}},
                             twinTokens, transport, u"ada@example.com"_s);
    ASSERT_TRUE(waitUntil([&] { return twinAccount.phase().kind == SupabaseAuth::Phase::Kind::signedIn; }));
    TwinWindow twin(&twinAccount, onServices);
    auto* add = twin.root().findChild<QWidget*>(u"servicesAdd"_s);
    auto* check = twin.root().findChild<QWidget*>(u"servicesCheck"_s);
    ASSERT_TRUE(add && check);
    const QRect below(0, check->mapTo(&twin.root(), QPoint(0, check->height())).y() + 20, windowSize.width(),
                      windowSize.height() - 200);

    ASSERT_TRUE(xdotool({u"windowfocus"_s, u"--sync"_s, m_window}));
    const QImage before = stillScreen();
    ASSERT_NO_FATAL_FAILURE(click(twin.centre(add)));
    // The sheet's filter has the keyboard; Tab reaches the one platform left.
    ASSERT_TRUE(waitUntil([&] { return screen() != before; })) << "the add control opened nothing";
    ASSERT_FALSE(stillScreen().isNull());
    ASSERT_TRUE(xdotool({u"type"_s, u"--window"_s, m_window, u"npm"_s}));
    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"Tab"_s}));
    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"Return"_s}));
    // Added, the platform is read at once, and all is well.
    ASSERT_TRUE(waitUntil([&] { return feeds.requestsTo(u"npm"_s) >= 1; })) << "the added platform was never read";
    const QImage allWell = stillScreen().copy(below);

    feeds.answer(u"npm"_s, LoopbackHttpServer::Answer::json(
                               200, StatusFeedStandIn::summary("major", "Partial outage of the registry")));
    ASSERT_NO_FATAL_FAILURE(click(twin.centre(check)));
    ASSERT_TRUE(waitUntil([&] { return notifications.shown().size() == 1; })) << "no notification was posted";
    EXPECT_TRUE(notifications.shown().front().summary.startsWith(u"npm"_s));
    EXPECT_EQ(notifications.shown().front().body, u"Partial outage of the registry"_s);
    EXPECT_TRUE(waitUntil([&] { return stillScreen().copy(below) != allWell; })) << "the card kept its look";
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/services"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(stillScreen().save(folder + u"/real-window-outage.png"_s));

    openFirstProjectPage();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settles(u"benchSection"_s, u"planning"_s));
    const auto clicked = notifications.clickTheOneOnScreen();
    ASSERT_TRUE(clicked) << clicked.error().toStdString();
    EXPECT_TRUE(settles(u"benchSection"_s, u"dashboard"_s)) << "the click did not lead to the stack";
    EXPECT_EQ(setting(u"tavrinTab"_s), u"services"_s);
}

} // namespace
