#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "agents/stub_program.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/tavrin_app.h"
#include "bench/bench_background.h"
#include "bench/bench_window_group.h"
#include "bench/bench_window_root.h"
#include "bench/bench_windows.h"
#include "bench/modal_layer.h"
#include "bench/root_view.h"
#include "board/health_marks.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "forge/gitlab_client.h"
#include "forge/token_store.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/tavrin_service.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/http_transport.h"
#include "platform/store/model_context.h"
#include "settings/settings_page.h"
#include "settings/settings_window.h"
#include "stackview/signed_out_stack.h"
#include "status/status_fetch.h"
#include "support/account/stand_in_session.h"
#include "support/contrast.h"
#include "support/gitlab_stand_in.h"
#include "support/log_lines.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"
#include "timescreens/menu_bar_clock.h"
#include "ui/kit_button.h"
#include "ui/outline_button.h"
#include "ui/titled_button.h"
#include "web/web_modal.h"
#include "web/web_page.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QGuiApplication>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTest>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The app as it starts under the test host, with its windows as one group.
class BenchWindowGroupTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (QStringView key : {QStringView(u"openBenchWindows"), DefaultsKeys::benchWindows})
            app.wide().defaults().remove(key);
    }

    void TearDown() override
    {
        for (QStringView key : {DefaultsKeys::supabaseURL, DefaultsKeys::supabaseAnonKey, DefaultsKeys::tavrinSiteURL,
                                DefaultsKeys::gitlabBaseURL})
            app.wide().defaults().remove(key);
        WaitingTokens::removeAccount(TokenStore::standard(), SupabaseAuth::refreshTokenItem.toString());
    }

    // The app's settings name the account's stand-in as its backend, until
    // the test ends; the windows made after this use it.
    void useBackend(const AccountStandIn& backend)
    {
        Defaults& defaults = app.wide().defaults();
        defaults.setString(DefaultsKeys::supabaseURL, backend.baseAddress().toString());
        defaults.setString(DefaultsKeys::supabaseAnonKey, QString::fromLatin1(backend.anonKey()));
        defaults.setString(DefaultsKeys::tavrinSiteURL, backend.baseAddress().toString());
    }

    struct Windows {
        explicit Windows(TavrinApp& app, BenchWindowGroup::Launch launch = BenchWindowGroup::Launch::byUser,
                         WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot)
            : group(app, registry, launch, std::move(runsAsRoot))
        {
        }
        BenchWindows registry;
        BenchWindowGroup group;
    };

    TavrinApp app;
};

// A platform the catalog no longer knows is checked without a request.
TEST_F(BenchWindowGroupTest, TheServiceWatchFollowsThePlatformsCachedFromTheAccount)
{
    ServiceWatch& watch = app.wide().serviceWatch();
    TavrinService* retired =
        app.context().insert(ModelObject::make<TavrinService>(QUuid::createUuid(), u"retired-platform"_s));
    ASSERT_TRUE(waitUntil([&] { return watch.states().contains(u"retired-platform"_s); }));
    EXPECT_EQ(watch.states().value(u"retired-platform"_s).detail, StatusFetch::noFeed);
    ASSERT_EQ(watch.watched().size(), 1);
    EXPECT_EQ(watch.watched().front().id, retired->id());

    app.context().remove(retired);
    ASSERT_TRUE(waitUntil([&] { return watch.watched().isEmpty(); }));
}

TEST_F(BenchWindowGroupTest, TwoWindowsKeepTheirOwnStateAndTheLeadPassesOnWhenItCloses)
{
    Windows windows(app);
    windows.group.restore();
    ASSERT_EQ(windows.group.windows().size(), 1);
    BenchWindowRoot* first = windows.group.windows().first();
    first->state().place().setBenchSection(BenchSection::code);
    BenchWindowRoot* second = windows.group.openNew();
    ASSERT_EQ(windows.group.windows().size(), 2);
    // A new window opens on the front window's section.
    EXPECT_EQ(second->state().place().benchSection(), BenchSection::code);
    EXPECT_NE(&first->state(), &second->state());

    second->state().place().setBenchSection(BenchSection::dashboard);
    second->state().modals().setCreating(BenchModals::Creating::project);
    ASSERT_TRUE(waitUntil([&] { return second->rootView().modalLayer()->isVisible(); }));
    EXPECT_EQ(first->state().place().benchSection(), BenchSection::code);
    EXPECT_FALSE(first->rootView().isUnderModal());
    EXPECT_FALSE(first->rootView().modalLayer()->isVisible());

    EXPECT_TRUE(first->rootView().isLead());
    EXPECT_FALSE(second->rootView().isLead());
    // Only the lead carries the background work, and it hands it on.
    EXPECT_EQ(first->findChildren<BenchBackground*>().size(), 1);
    EXPECT_TRUE(second->findChildren<BenchBackground*>().isEmpty());
    const QUuid firstID = first->value().id;
    // Another window stays open, so no quit question is asked.
    ASSERT_TRUE(first->close());
    EXPECT_TRUE(second->rootView().isLead());
    EXPECT_EQ(second->findChildren<BenchBackground*>().size(), 1);
    EXPECT_EQ(windows.registry.lead(), second->value().id);
    EXPECT_FALSE(WindowMemory(app.wide().defaults(), firstID).read());
    EXPECT_EQ(windows.group.windows(), QList<BenchWindowRoot*>{second});
}

TEST_F(BenchWindowGroupTest, AsRootAWebLinkSaysWhyAndOpensInTheDesktopsBrowser)
{
    LogLines log;
    // The desktop's opener, first on the search path, takes the address.
    StubPrograms desktop;
    desktop.write(u"xdg-open"_s, "printf '%s' \"$1\" > '" + desktop.root().toUtf8() + "/asked'\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", desktop.bin().toLocal8Bit() + ':' + path);
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    Windows windows(app, BenchWindowGroup::Launch::byUser, [] { return true; });
    windows.group.restore();
    BenchWindowRoot* window = windows.group.windows().first();
    const QUrl address(u"https://github.com/acme/kiln/pull/7"_s);
    window->state().looks().setWebPage(address);
    WebModal* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<WebModal*>()) && sheet->isVisible(); }));
    EXPECT_EQ(sheet->page()->view(), nullptr) << "the engine never started";
    EXPECT_EQ(sheet->page()->problem(), u"Tavrin's browser does not run while Tavrin runs as root."_s);
    auto* offer = sheet->findChild<TitledButton*>(u"browserAgain"_s);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->title(), u"Open in Browser"_s);
    QTest::mouseClick(offer, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->state().looks().webPage(); }));
    EXPECT_EQ(desktop.recorded(u"asked"_s), address.toString());

    // A forge disconnect leaves the browser's sign-in alone and says why.
    app.wide().forges()->auth().controller(Provider::github).disconnect();
    EXPECT_TRUE(waitUntil([] {
        return LogLines::lines().contains(
            u"The browser's sign-in to github.com stays: Tavrin's browser does not run while Tavrin runs as root."_s);
    })) << LogLines::lines().join(u'\n').toStdString();
}

TEST_F(BenchWindowGroupTest, WindowsComeBackWhereTheyWereAtTheNextStart)
{
    Project* shed = app.context().insert(ModelObject::make<Project>(
        u"Kiln Shed"_s, nullptr, Stage::planning, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    QList<QUuid> ids;
    QList<QRect> places;
    {
        Windows before(app);
        before.group.restore();
        BenchWindowRoot* planning = before.group.windows().first();
        planning->state().place().setOpenProjectID(shed->id());
        BenchWindowRoot* stack = before.group.openNew();
        stack->state().openSection(BenchSection::dashboard);
        // Within the test screen of 800 × 600, which no window outgrows.
        stack->setGeometry(QRect(60, 40, 720, 520));
        for (BenchWindowRoot* window : before.group.windows()) {
            ids.append(window->value().id);
            places.append(window->geometry());
        }
        before.group.closeAll();
        EXPECT_TRUE(waitUntil([&] { return before.group.windows().isEmpty(); }));
    }

    Windows after(app);
    after.group.restore();
    const QList<BenchWindowRoot*> restored = after.group.windows();
    ASSERT_EQ(restored.size(), 2);
    EXPECT_EQ(restored[0]->value().id, ids[0]);
    EXPECT_EQ(restored[1]->value().id, ids[1]);
    EXPECT_EQ(restored[0]->state().place().openProjectID(), shed->id());
    EXPECT_EQ(restored[1]->state().place().benchSection(), BenchSection::dashboard);
    EXPECT_EQ(restored[1]->geometry().size(), places[1].size());
    after.group.closeAll();
}

// After a start at login the first window shown closes a moment later by
// itself, without the quit questions of a last window and without ending the
// app; a window opened after it stays and takes the lead. A start by the user
// keeps its first window, as every other test here shows.
TEST_F(BenchWindowGroupTest, AfterAStartAtLoginTheFirstWindowClosesByItselfAndTheAppStays)
{
    int lastClosed = 0;
    QObject counting;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &counting, [&] { ++lastClosed; });
    {
        Windows windows(app, BenchWindowGroup::Launch::atLogin);
        windows.group.restore();
        ASSERT_EQ(windows.group.windows().size(), 1);
        ASSERT_TRUE(waitUntil([&] { return windows.group.windows().isEmpty(); }));
        EXPECT_FALSE(windows.registry.lead().has_value());
        EXPECT_EQ(lastClosed, 0) << "closing it would have ended the app";

        // Asked for the front window, as the tray and a second start do, the
        // app without a window opens one.
        (void)windows.group.hooks().frontState();
        ASSERT_EQ(windows.group.windows().size(), 1);
        BenchWindowRoot* later = windows.group.windows().first();
        EXPECT_EQ(windows.registry.lead(), later->value().id);
        // Another start at login, whose wait begins after any wait for the
        // later window would have: once its window is gone, so would that be.
        Windows again(app, BenchWindowGroup::Launch::atLogin);
        again.group.restore();
        ASSERT_EQ(again.group.windows().size(), 1);
        ASSERT_TRUE(waitUntil([&] { return again.group.windows().isEmpty(); }));
        EXPECT_EQ(windows.group.windows(), QList<BenchWindowRoot*>{later});
        EXPECT_EQ(lastClosed, 0);
        windows.group.closeAll();
    }
}

// Every bench window's title counts the requests waiting to be read, a window
// opened later and the lead after the first closed included, and drops the
// count when nothing waits.
TEST_F(BenchWindowGroupTest, EveryWindowsTitleCountsTheRequestsWaitingToBeRead)
{
    Windows windows(app);
    windows.group.restore();
    BenchWindowRoot* first = windows.group.windows().first();
    EXPECT_EQ(first->windowTitle(), u"Tavrin"_s);
    Project* project = app.context().insert(ModelObject::make<Project>(
        u"Kiln Shed"_s, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    for (const QString& node : {u"PR_1"_s, u"PR_2"_s}) {
        auto* request = app.context().insert(ModelObject::make<PullRequestCache>());
        request->setNodeID(node);
        request->setCreatedAt(QDateTime::currentDateTimeUtc());
        request->setProject(project);
    }
    ASSERT_TRUE(waitUntil([&] { return first->windowTitle() == u"Tavrin (2)"_s; }))
        << first->windowTitle().toStdString();
    BenchWindowRoot* second = windows.group.openNew();
    EXPECT_EQ(second->windowTitle(), u"Tavrin (2)"_s);

    ASSERT_TRUE(first->close());
    ASSERT_EQ(windows.registry.lead(), second->value().id);
    app.context().remove(project);
    ASSERT_TRUE(waitUntil([&] { return second->windowTitle() == u"Tavrin"_s; })) << second->windowTitle().toStdString();
    windows.group.closeAll();
}

TEST_F(BenchWindowGroupTest, AnUnreadableListOfWindowsOpensOneNewWindow)
{
    app.wide().defaults().setData(u"openBenchWindows", QByteArray(R"([{"window":{"id":"nope"}}, 7])"));
    Windows windows(app);
    windows.group.restore();
    ASSERT_EQ(windows.group.windows().size(), 1);
    EXPECT_FALSE(windows.group.windows().first()->value().seed);
    windows.group.closeAll();
}

TEST_F(BenchWindowGroupTest, TheAccountSessionStartsFromTheStoredRefreshToken)
{
    requireSecretService();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString item = SupabaseAuth::refreshTokenItem.toString();
    {
        ASSERT_TRUE(WaitingTokens::removeAccount(TokenStore::standard(), item));
        Windows windows(app);
        ASSERT_NE(app.wide().account(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return app.wide().account()->phase().kind != SupabaseAuth::Phase::Kind::signingIn; }));
        EXPECT_EQ(app.wide().account()->phase().kind, SupabaseAuth::Phase::Kind::signedOut);
    }
    EXPECT_EQ(app.wide().account(), nullptr) << "the session goes with the group";

    app.wide().setSyncEmail(u"ada@example.com"_s);
    ASSERT_TRUE(WaitingTokens::save(TokenStore::standard(), u"stored-refresh-token"_s, item));
    {
        Windows windows(app);
        windows.group.restore();
        // Every window reads the same session. The keychain is asked without
        // waiting, so the windows are up while it is signing in; it is signed
        // in once the keychain answers, before any request.
        const SupabaseAuth* account = windows.group.windows().first()->state().wide().account();
        EXPECT_EQ(account, app.wide().account());
        EXPECT_EQ(account->phase().kind, SupabaseAuth::Phase::Kind::signingIn);
        ASSERT_TRUE(waitUntil([&] { return account->phase().kind != SupabaseAuth::Phase::Kind::signingIn; }));
        EXPECT_EQ(account->phase(), (SupabaseAuth::Phase{.kind = SupabaseAuth::Phase::Kind::signedIn,
                                                        .email = u"ada@example.com"_s, .message = {}}));
        EXPECT_FALSE(account->accessToken());
    }
    EXPECT_TRUE(WaitingTokens::removeAccount(TokenStore::standard(), item));
    app.wide().setSyncEmail(std::nullopt);
}

// A session that comes once the window is up and active, as one the keychain
// hands over late does, starts with a round, as a signed-in start does: the
// window's activation found nothing signed in to sync, and the feed asks only
// for changes made after it joined.
TEST_F(BenchWindowGroupTest, ASessionThatComesAfterTheWindowIsActiveStartsWithASync)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& account = *made;
    account.addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    useBackend(account);
    Windows windows(app);
    windows.group.restore();
    SupabaseAuth& session = *app.wide().account();
    ASSERT_TRUE(waitUntil([&] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive &&
               session.phase().kind == SupabaseAuth::Phase::Kind::signedOut;
    }));
    ASSERT_FALSE(app.wide().lastCloudSyncFinishedAt());

    ASSERT_TRUE(signInAndWait(session, u"ada@example.com"_s, u"hunter2 hunter2"_s));
    ASSERT_TRUE(waitUntil([&] { return app.wide().lastCloudSyncFinishedAt().has_value(); }))
        << "the session never synced";
    EXPECT_EQ(app.wide().syncTrouble(), std::nullopt);
}

// A sync whose session the backend no longer renews says that the session
// ended and to sign in again, as the account settings do, not the backend's
// refusal, which goes to the log.
TEST_F(BenchWindowGroupTest, ASyncRefusedItsSessionSaysTheSessionEnded)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& account = *made;
    // Every request renews the session first.
    account.setAccessTokenLifetime(30);
    account.addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    useBackend(account);
    Windows windows(app);
    windows.group.restore();
    SupabaseAuth& session = *app.wide().account();
    ASSERT_TRUE(waitUntil([&] { return session.phase().kind == SupabaseAuth::Phase::Kind::signedOut; }));
    ASSERT_TRUE(signInAndWait(session, u"ada@example.com"_s, u"hunter2 hunter2"_s));
    ASSERT_TRUE(waitUntil([&] { return app.wide().lastCloudSyncFinishedAt().has_value() && !app.wide().isCloudSyncing(); }));

    // The session was ended elsewhere: its refresh token is gone.
    ASSERT_TRUE(account.database().value("delete from auth.refresh_tokens"));
    const LogLines log;
    app.wide().askForSync();
    ASSERT_TRUE(waitUntil([&] { return session.phase().kind == SupabaseAuth::Phase::Kind::failed && !app.wide().isCloudSyncing(); }))
        << "the session did not end";
    const QString ended = u"Your Tavrin session ended \u2014 sign in again. Nothing on this computer was changed."_s;
    EXPECT_EQ(app.wide().syncTrouble(), ended);
    EXPECT_EQ(app.wide().cloudStatus(), ended);
    EXPECT_TRUE(LogLines::lines().filter(u"Refresh Token Not Found"_s).size() > 0) << "the refusal is not in the log";
}

// Dropping the GitHub sign-in hands its token to the account, which revokes it
// at GitHub.
TEST_F(BenchWindowGroupTest, DisconnectingGitHubHasTheAccountRevokeTheToken)
{
    requireSecretService();
    if (IsSkipped() || HasFatalFailure())
        return;
    auto made = AccountStandIn::create();
    ASSERT_TRUE(made) << made.error().toStdString();
    AccountStandIn& account = **made;
    const QByteArray user = account.addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    const TokenStore tokens = TokenStore::standard();
    const QString refreshItem = SupabaseAuth::refreshTokenItem.toString();
    ASSERT_TRUE(WaitingTokens::save(tokens, QString::fromLatin1(account.refreshToken(user)), refreshItem));
    ASSERT_TRUE(WaitingTokens::save(tokens, u"gho_dropped"_s, TokenStore::accessTokenAccount(Provider::github)));
    useBackend(account);
    const auto restore = qScopeGuard([&] { WaitingTokens::remove(tokens, Provider::github); });
    {
        Windows windows(app);
        app.wide().forges()->auth().controller(Provider::github).disconnect();
        EXPECT_TRUE(waitUntil([&] { return account.webApi().receivedTokens() == QStringList{u"gho_dropped"_s}; }));
        EXPECT_FALSE(WaitingTokens::accessToken(tokens, Provider::github));
    }
}

// The tray's clock waits for the first window's paint, which it is no part of.
TEST_F(BenchWindowGroupTest, TheTrayClockComesOnceTheFirstWindowHasPainted)
{
    app.wide().setShowsMenuBarClock(true);
    const auto restore = qScopeGuard([&] { app.wide().setShowsMenuBarClock(false); });
    TavrinApp started;
    EXPECT_EQ(started.menuBarClock(), nullptr);
    Windows windows(started);
    windows.group.restore();
    EXPECT_TRUE(waitUntil([&] { return started.menuBarClock() != nullptr; }));
}

// The tray's stopwatch follows the desktop's panel: a dark rim on the light
// panel of a desktop in its light scheme, a light one on a dark panel, and a
// light one on GNOME Shell's top bar, which is dark in either scheme. A panel
// need not follow the scheme, so whichever it is drawn for, it reads at 3:1
// on a light and on a dark panel.
TEST_F(BenchWindowGroupTest, TheTrayGlyphFollowsThePanelItSitsOn)
{
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        app.wide().setShowsMenuBarClock(false);
    });
    const auto rimIsLight = [this] {
        const QImage image = app.menuBarClock()->trayIcon().icon().pixmap(64, 64).toImage();
        // The first opaque pixel from the side, across the middle, is the rim's.
        const int y = image.height() / 2;
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() == 255)
                return pixel.lightnessF() > 0.5;
        ADD_FAILURE() << "the glyph is drawn";
        return false;
    };
    // Turned on as in the settings: the clock is on unless the user turned
    // it off, and the app makes it for an unchanged setting only once its
    // first window is shown.
    app.wide().setShowsMenuBarClock(false);
    app.wide().setShowsMenuBarClock(true);
    ASSERT_NE(app.menuBarClock(), nullptr);
    const struct {
        const char* desktop;
        Theme scheme;
        bool light;
    } cases[] = {
        {"KDE", Theme::light, false},
        {"KDE", Theme::dark, true},
        {"XFCE", Theme::light, false},
        {"ubuntu:GNOME", Theme::light, true},
        {"GNOME", Theme::dark, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        // Each step changes the scheme, as the desktop's portal tells the app.
        app.wide().setSystemTheme(c.scheme == Theme::dark ? Theme::light : Theme::dark);
        app.wide().setSystemTheme(c.scheme);
        EXPECT_EQ(rimIsLight(), c.light);
        const QImage glyph = app.menuBarClock()->trayIcon().icon().pixmap(64, 64).toImage();
        for (const QColor panel : {QColor(0xF2, 0xF2, 0xF2), QColor(0x1F, 0x1F, 0x1F), QColor(0x2E, 0x3A, 0x4A)}) {
            QImage onPanel(glyph.size(), QImage::Format_RGB32);
            onPanel.fill(panel);
            QPainter(&onPanel).drawImage(0, 0, glyph);
            EXPECT_GE(strongestContrast(onPanel, onPanel.rect(), panel), 3.0) << qPrintable(panel.name());
            const QString folder = QCoreApplication::applicationDirPath() + u"/screens/bench"_s;
            ASSERT_TRUE(QDir().mkpath(folder));
            onPanel.save(u"%1/tray-glyph-%2-%3-on-%4.png"_s.arg(folder, QString::fromLatin1(c.desktop).replace(u':', u'-'),
                                                                  c.scheme == Theme::dark ? u"dark"_s : u"light"_s,
                                                                  panel.name().mid(1)));
        }
    }
}

// A GitLab token the forge no longer takes is replaced once by the one the
// account holds, kept, and the request sent again with it.
TEST_F(BenchWindowGroupTest, AGitLabTokenRefusedIsRenewedFromTheAccount)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& account = *made;
    GitLabStandIn gitlab;
    gitlab.addToken(u"glpat-fresh"_s, u"tanuki"_s);
    const QByteArray user = account.addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    const TokenStore tokens = TokenStore::standard();
    const QString refreshItem = SupabaseAuth::refreshTokenItem.toString();
    ASSERT_TRUE(WaitingTokens::save(tokens, QString::fromLatin1(account.refreshToken(user)), refreshItem));
    ASSERT_TRUE(WaitingTokens::save(tokens, u"glpat-stale"_s, TokenStore::accessTokenAccount(Provider::gitlab)));
    useBackend(account);
    app.wide().defaults().setString(DefaultsKeys::gitlabBaseURL, gitlab.baseAddress().toString());
    const auto restore = qScopeGuard([&] { WaitingTokens::remove(tokens, Provider::gitlab); });
    Windows windows(app);
    QObject context;
    HTTPTransport transport;
    std::optional<std::expected<void, SupabaseError>> linked;
    TavrinClient(*app.wide().account(), transport)
        .registerGitLab(u"glpat-fresh"_s, std::nullopt, &context, [&](auto result) { linked = result; });
    ASSERT_TRUE(waitUntil([&] { return linked.has_value(); }));
    ASSERT_TRUE(*linked) << linked->error().errorDescription().toStdString();

    const std::shared_ptr<const Forge> forge = app.wide().forges()->forgeFactory()(Provider::gitlab);
    ASSERT_NE(forge, nullptr);
    std::optional<Forge::Result<std::optional<QString>>> login;
    forge->login(&context, [&](auto result) { login = result; });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
    ASSERT_TRUE(*login) << login->error().message().toStdString();
    EXPECT_EQ(**login, std::optional(u"tanuki"_s));
    EXPECT_EQ(WaitingTokens::accessToken(tokens, Provider::gitlab), std::optional(u"glpat-fresh"_s));
    EXPECT_EQ(gitlab.targets(), (QList<QByteArray>{"/user", "/user"}));
}

// A GitLab token refused while the account's session can no longer be renewed
// says that the session ended, not the account's refusal.
TEST_F(BenchWindowGroupTest, AGitLabTokenRefusedAfterTheSessionEndedSaysTheSessionEnded)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& account = *made;
    GitLabStandIn gitlab;
    const QByteArray user = account.addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    const TokenStore tokens = TokenStore::standard();
    ASSERT_TRUE(WaitingTokens::save(tokens, QString::fromLatin1(account.refreshToken(user)),
                                    SupabaseAuth::refreshTokenItem.toString()));
    ASSERT_TRUE(WaitingTokens::save(tokens, u"glpat-stale"_s, TokenStore::accessTokenAccount(Provider::gitlab)));
    useBackend(account);
    app.wide().defaults().setString(DefaultsKeys::gitlabBaseURL, gitlab.baseAddress().toString());
    const auto restore = qScopeGuard([&] { WaitingTokens::remove(tokens, Provider::gitlab); });
    Windows windows(app);
    // The session was ended elsewhere: its refresh token is gone.
    ASSERT_TRUE(account.database().value("delete from auth.refresh_tokens"));

    QObject context;
    const std::shared_ptr<const Forge> forge = app.wide().forges()->forgeFactory()(Provider::gitlab);
    ASSERT_NE(forge, nullptr);
    std::optional<Forge::Result<std::optional<QString>>> login;
    forge->login(&context, [&](auto result) { login = result; });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); }));
    ASSERT_FALSE(*login);
    EXPECT_EQ(login->error().message(),
              u"Your Tavrin session ended \u2014 sign in again. Nothing on this computer was changed."_s);
}

// The board's marks read the app's session: the key while the code is awaited
// (it opens the settings on the account's page, as the empty stack's key
// does), the cloud once signed in, amber while the sync fails.
TEST_F(BenchWindowGroupTest, TheBoardsMarksFollowTheAccountAndItsKeysLeadToTheAccountSettings)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& backend = *made;
    const QByteArray guarded = backend.addUser(u"kay@example.com"_s, u"hunter2 hunter2"_s);
    backend.addTotpFactor(guarded);
    backend.addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    useBackend(backend);
    const auto restore = qScopeGuard([&] { app.wide().setSyncTrouble(std::nullopt); });
    Windows windows(app);
    windows.group.restore();
    BenchWindowRoot* root = windows.group.windows().first();
    SupabaseAuth& account = *app.wide().account();
    account.signOut();
    root->state().place().setBenchSection(BenchSection::planning);
    root->rootView().refresh();
    HealthMarks* marks = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (marks = root->findChild<HealthMarks*>()) != nullptr; }));
    const auto shown = [&](QWidget* mark) { return mark->isVisibleTo(marks); };
    EXPECT_FALSE(shown(marks->codeMark()));
    EXPECT_FALSE(shown(marks->syncMark()));

    account.signIn(u"kay@example.com"_s, u"hunter2 hunter2"_s);
    ASSERT_TRUE(waitUntil([&] { return account.phase().kind == SupabaseAuth::Phase::Kind::needsCode; }));
    ASSERT_TRUE(shown(marks->codeMark()));
    EXPECT_FALSE(shown(marks->syncMark()));
    EXPECT_EQ(marks->codeMark()->toolTip(), u"Enter the 6-digit code from your authenticator app — Settings, then "
                                            u"Account. Nothing syncs until then."_s);
    EXPECT_EQ(marks->codeMark()->accessibleName(), u"Enter your authenticator code"_s);
    marks->codeMark()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(marks->codeMark(), Qt::Key_Return);
    SettingsWindow* settings = windows.group.openSettings();
    EXPECT_EQ(settings->currentIndex(), SettingsWindow::accountPage);
    EXPECT_NE(settings->page(settings->currentIndex()).findChild<QWidget*>(u"account-sign-in"_s), nullptr);

    account.signOut();
    account.signIn(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    ASSERT_TRUE(waitUntil([&] { return account.phase().kind == SupabaseAuth::Phase::Kind::signedIn; }));
    ASSERT_TRUE(shown(marks->syncMark()));
    EXPECT_FALSE(shown(marks->codeMark()));
    app.wide().setSyncTrouble(u"The network is down."_s);
    EXPECT_EQ(marks->syncMark()->toolTip(), u"Sync isn't getting through: The network is down."_s);
    EXPECT_EQ(marks->syncMark()->accessibleName(), u"Sync is failing"_s);
    EXPECT_TRUE(marks->accountMark().isAmber);
    app.wide().setSyncTrouble(std::nullopt);
    EXPECT_EQ(marks->syncMark()->accessibleName(), u"Synced"_s);
    EXPECT_FALSE(marks->accountMark().isAmber);

    // The empty stack's key, signed out, leads to the same page.
    account.signOut();
    settings->showPage(0);
    root->state().place().setBenchSection(BenchSection::dashboard);
    root->rootView().refresh();
    SignedOutStack* placeholder = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        placeholder = root->findChild<SignedOutStack*>();
        return placeholder && placeholder->isVisible();
    }));
    QTest::mouseClick(placeholder->key(), Qt::LeftButton);
    EXPECT_EQ(settings->currentIndex(), SettingsWindow::accountPage);
}

} // namespace
