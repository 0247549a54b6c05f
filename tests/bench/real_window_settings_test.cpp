// Settings open with Ctrl+, in the real window; GitHub is signed in there by
// the device flow against its stand-ins, and Read GitHub then reads with that
// sign-in.

#include "real_window.h"
#include "real_window_sign_in.h"

#include "bench/single_window.h"
#include "forge/auth_controller.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "platform/defaults_keys.h"
#include "relay/relay_devices.h"
#include "settings/settings_page.h"
#include "settings/settings_tabs.h"
#include "settings/settings_window.h"
#include "support/device_flow_stand_in.h"
#include "support/github_stand_in.h"
#include "support/secret_service_test.h"

using namespace Qt::StringLiterals;

namespace {

// Where the Connections tab and GitHub's Connect sit in a settings window of
// `size`: a twin of it, built off screen from the same code and fonts, with
// the forges' sign-ins lent as the app lends them, is measured.
struct SettingsSpots {
    QPoint connectionsTab;
    QPoint connectGitHub;
};

SettingsSpots measureSettings(QSize size)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(u"settings.ini"_s));
    AppWide wide(defaults);
    auto bench = ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema()}});
    ForgeServices forges(defaults, wide.transport(), TokenStore(freshTestKeychain()));
    wide.setForges(&forges);
    SettingsSpots spots;
    // The connections page shows Connect once the sign-in's read of the
    // keychain is in: the twin is laid out after that, as the app's page is.
    if (!waitUntil([&] {
            return !std::holds_alternative<AuthController::ReadingToken>(forges.auth().controller(Provider::github).phase());
        }))
        return spots;
    {
        const std::unique_ptr<MacLink::RelayDevices> devices = MacLink::RelayDevices::standard({});
        auto* twin = new SettingsWindow(SettingsEnvironment{.wide = wide,
                                                            .context = **bench,
                                                            .agentEndpoint = [] { return std::optional<AgentEndpoint>(); },
                                                            .devices = *devices});
        const std::unique_ptr<SettingsWindow> owned(twin);
        SingleWindow::prepare(*twin, u"Settings"_s, size, wide);
        twin->resize(size);
        twin->show();
        QCoreApplication::processEvents();
        constexpr int connections = 2;
        spots.connectionsTab =
            twin->tabs().mapTo(twin, twin->tabs().segmentRects()[connections].center().toPoint());
        twin->showPage(connections);
        QCoreApplication::processEvents();
        if (auto* connect = twin->page(connections).findChild<QWidget*>(u"connect"_s))
            spots.connectGitHub = connect->mapTo(twin, connect->rect().center());
    }
    wide.setForges(nullptr);
    return spots;
}

TEST_F(RealWindow, SettingsSignInToGitHubByTheDeviceFlowAndReadGitHubReads)
{
    const QString client = u"Iv1.real-window"_s;
    DeviceFlowStandIn flow(DeviceFlowStandIn::Forge::github, client);
    GitHubStandIn github;
    github.addLogin(u"t-main"_s, u"mona"_s);
    flow.approve(u"t-main"_s);
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(DefaultsKeys::githubClientID.toString(), client);
        settings.setValue(DefaultsKeys::githubWebURL.toString(), flow.baseAddress().toString());
        settings.setValue(DefaultsKeys::githubAPIURL.toString(), github.baseAddress().toString());
    }
    // The token goes to the keyring of the test's own session.
    shareSessionBus();
    ASSERT_NO_FATAL_FAILURE(launch());

    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+comma"_s}));
    const QString settings = awaitWindow(u"Settings"_s);
    ASSERT_FALSE(settings.isEmpty()) << "Ctrl+, opened no settings window";
    ASSERT_TRUE(xdotool({u"windowmove"_s, settings, u"0"_s, u"0"_s}));
    const SettingsSpots spots = measureSettings(windowSizeOf(settings));
    ASSERT_FALSE(spots.connectGitHub.isNull()) << "the twin has no Connect for GitHub";
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/settings"_s;
    ASSERT_TRUE(QDir().mkpath(folder));

    const QImage before = stillScreen(settings);
    ASSERT_NO_FATAL_FAILURE(click(spots.connectionsTab, settings));
    ASSERT_TRUE(waitUntil([&] { return screen(settings) != before; })) << "the Connections tab did not show";
    ASSERT_NO_FATAL_FAILURE(click(spots.connectGitHub, settings));
    EXPECT_TRUE(settles(u"githubLogin"_s, u"mona"_s))
        << "the sign-in did not complete; device-flow requests: " << flow.requests().size();
    EXPECT_TRUE(stillScreen(settings).save(folder + u"/real-window-connected.png"_s));

    ASSERT_TRUE(xdotool({u"windowfocus"_s, u"--sync"_s, m_window}));
    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+r"_s}));
    EXPECT_TRUE(waitUntil([&] { return !setting(u"lastReadAt"_s).isEmpty(); })) << "Read GitHub read nothing";
    EXPECT_TRUE(std::ranges::any_of(github.requests(), [](const LoopbackHttpServer::Request& request) {
        return request.headers.value("authorization") == "Bearer t-main";
    }));
}

// Keyboard alone, in the light look at the largest text scale: Ctrl+, opens
// the settings on the page bar, the arrows and Space choose Account, and one
// Tab reaches the e-mail field, so "Tab, e-mail, Tab, password, Return" signs
// in with what was typed where it reads.
TEST_F(RealWindowAccount, SettingsSignInByKeyboardAlone)
{
    {
        Defaults defaults(settingsPath());
        defaults.setString(DefaultsKeys::theme, u"light"_s);
        defaults.setDouble(DefaultsKeys::textScale, 1.6);
    }
    ASSERT_NO_FATAL_FAILURE(launch());
    QString settings;
    // A window still busy with its start-up work on a loaded machine can
    // miss the key; pressed again, it brings up the one settings window.
    for (int press = 0; press < 6 && settings.isEmpty(); ++press) {
        ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+comma"_s}));
        settings = awaitWindow(u"Settings"_s, std::chrono::seconds(5));
    }
    ASSERT_FALSE(settings.isEmpty()) << "Ctrl+, showed no settings window";
    ASSERT_TRUE(xdotool({u"windowfocus"_s, u"--sync"_s, settings}));
    const QImage before = stillScreen(settings);
    constexpr int account = 5;
    for (int step = 0; step < account; ++step)
        ASSERT_TRUE(xdotool({u"key"_s, u"Right"_s}));
    ASSERT_TRUE(xdotool({u"key"_s, u"space"_s}));
    ASSERT_TRUE(waitUntil([&] { return screen(settings) != before; })) << "the Account page did not show";
    stillScreen(settings);
    for (const QString& typed : {accountEmail, accountPassword}) {
        ASSERT_TRUE(xdotool({u"key"_s, u"Tab"_s}));
        ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, typed}));
    }
    ASSERT_TRUE(xdotool({u"key"_s, u"Return"_s}));
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/settings"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(settles(DefaultsKeys::syncEmail.toString(), accountEmail))
        << "the keys did not sign in\n" << m_app->readAllStandardError().constData();
    EXPECT_TRUE(stillScreen(settings).save(folder + u"/real-window-keyboard-sign-in.png"_s));
}

} // namespace
