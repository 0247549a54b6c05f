#pragma once

// The real executable with the account's stand-in, and signing in to it from
// the settings window's account page.

#include "real_window.h"

#include "account/supabase_auth.h"
#include "bench/single_window.h"
#include "platform/defaults_keys.h"
#include "relay/relay_devices.h"
#include "settings/settings_tabs.h"
#include "settings/settings_window.h"
#include "support/account/account_stand_in.h"
#include "support/secret_service_test.h"

#include <QLineEdit>

// Where the settings window's account tab and sign-in fields sit in a window
// of `size`: a twin of it, lent the signed-out `session`, is measured.
struct SignInPlaces {
    QPoint accountTab;
    QPoint email;
    QPoint password;
};

inline SignInPlaces measureSignIn(QSize size, SupabaseAuth& session)
{
    // The form shows once the session's keychain has said it holds nothing;
    // a block that comes after the window is laid out is not placed yet.
    if (!waitUntil([&] { return session.phase().kind != SupabaseAuth::Phase::Kind::signingIn; }))
        return {};
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(u"settings.ini"_s));
    AppWide wide(defaults);
    wide.setAccount(&session);
    auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema()}});
    if (!opened)
        return {};
    const std::unique_ptr<MacLink::RelayDevices> devices = MacLink::RelayDevices::standard({});
    auto* twin = new SettingsWindow(SettingsEnvironment{.wide = wide,
                                                        .context = **opened,
                                                        .agentEndpoint = [] { return std::optional<AgentEndpoint>(); },
                                                        .devices = *devices});
    const std::unique_ptr<SettingsWindow> owned(twin);
    SingleWindow::prepare(*twin, u"Settings"_s, size, wide);
    twin->resize(size);
    twin->show();
    int account = 0;
    while (account < twin->tabs().tabs().size() && twin->tabs().tabs()[account].title != u"Account"_s)
        ++account;
    twin->showPage(account);
    QCoreApplication::processEvents();
    const auto centre = [twin](const char* name) {
        auto* field = twin->findChild<QLineEdit*>(QLatin1StringView(name));
        return field ? field->mapTo(twin, field->rect().center()) : QPoint();
    };
    return {twin->tabs().mapTo(twin, twin->tabs().segmentRects().value(account).center().toPoint()), centre("email"),
            centre("password")};
}

// The account's user, as a person types them.
inline const QString accountEmail = u"ada@example.com"_s;
inline const QString accountPassword = u"hunter2 hunter2"_s;

class RealWindowAccount : public RealWindow {
protected:
    // The stand-in with the account's user, whose address the app in the
    // test's home reads from its settings; the app keeps the session's token
    // in the test's Secret Service.
    void SetUp() override
    {
        RealWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto made = AccountStandIn::create();
        ASSERT_TRUE(made) << made.error().toStdString();
        m_standIn = std::move(*made);
        m_user = m_standIn->addUser(accountEmail, accountPassword);
        pointAtStandIn(home);
        shareSessionBus();
    }

    // Points the app in the home `at` at the stand-in.
    void pointAtStandIn(const ScopedHome& at) const
    {
        QSettings settings(AppHome::settingsPath(at), QSettings::IniFormat);
        settings.setValue(DefaultsKeys::supabaseURL.toString(), m_standIn->baseAddress().toString());
        settings.setValue(DefaultsKeys::supabaseAnonKey.toString(), QString::fromLatin1(m_standIn->anonKey()));
        settings.setValue(DefaultsKeys::tavrinSiteURL.toString(), m_standIn->baseAddress().toString());
    }

    BackendConfig backend() const
    {
        return {
            .baseURL = m_standIn->baseAddress(), .anonKey = m_standIn->anonKey(), .siteURL = m_standIn->baseAddress()};
    }

    // Opens the settings window with its keys, signs in on its account page
    // with what a person types, waits until the app keeps the sign-in and
    // closes the window. The page's places are measured on a twin lent the
    // signed-out `twinSession`.
    void signInFromSettings(SupabaseAuth& twinSession)
    {
        // A window still busy with its start-up work on a loaded machine can
        // miss the key; pressed again, it brings up the one settings window.
        QString settingsWindow;
        for (int press = 0; press < 6 && settingsWindow.isEmpty(); ++press) {
            ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+comma"_s}));
            settingsWindow = awaitWindow(u"Settings"_s, std::chrono::seconds(5));
        }
        ASSERT_FALSE(settingsWindow.isEmpty()) << "Ctrl+, showed no settings window";
        ASSERT_TRUE(xdotool({u"windowfocus"_s, settingsWindow}));
        const QSize settingsSize = windowSizeOf(settingsWindow);
        ASSERT_TRUE(settingsSize.isValid());
        const SignInPlaces signIn = measureSignIn(settingsSize, twinSession);
        ASSERT_FALSE(signIn.email.isNull()) << "the twin's account page has no sign-in";
        click(signIn.accountTab, settingsWindow);
        stillScreen(settingsWindow);
        click(signIn.email, settingsWindow);
        ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, accountEmail}));
        click(signIn.password, settingsWindow);
        ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, accountPassword}));
        ASSERT_TRUE(xdotool({u"key"_s, u"Return"_s}));
        ASSERT_TRUE(settles(DefaultsKeys::syncEmail.toString(), accountEmail))
            << "the account never signed in\n" << m_app->readAllStandardError().constData();
        ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+w"_s}));
        ASSERT_TRUE(waitUntil([&] { return shownWindow(u"Settings"_s).isEmpty(); }));
    }

    std::unique_ptr<AccountStandIn> m_standIn;
    QByteArray m_user;
};
