// The real app with the phone link on, signed in to the stand-in account and
// listening to a stand-in logind on a bus of its own: when the computer wakes
// its relay opens the channel afresh, as the one from before the sleep is
// most likely dead though nothing said so.

#include "account/account_fixture.h"
#include "app/tavrin_process.h"

#include "account/supabase_auth.h"
#include "forge/token_store.h"
#include "platform/defaults_keys.h"
#include "support/logind_stand_in.h"
#include "support/waiting_tokens.h"

#include <QSettings>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class AppRelay : public SignedInAccount {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be checked here before going on.
        SignedInAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFileInfo(QStringLiteral(TAVRIN_EXECUTABLE)).isExecutable()) << "the tavrin executable is not built";
        const auto bus = logind.start();
        ASSERT_TRUE(bus) << bus.error().toStdString();
        systemBus = *bus;
        // The app keeps its session where a user's app does, as after a sign-in.
        ASSERT_TRUE(WaitingTokens::save(appTokens(), QString::fromLatin1(standIn->refreshToken(userID)),
                                        SupabaseAuth::refreshTokenItem.toString()));
        ASSERT_NO_FATAL_FAILURE(AppHome::prepare(home));
        // QSettings writes its pending values at the latest when it is destroyed, here at the end
        // of SetUp, so the file is complete before startApp launches the process that reads it.
        QSettings settings(AppHome::settingsPath(home), QSettings::IniFormat);
        settings.setValue(DefaultsKeys::didSeedStore.toString(), true);
        settings.setValue(DefaultsKeys::supabaseURL.toString(), standIn->baseAddress().toString());
        settings.setValue(DefaultsKeys::supabaseAnonKey.toString(), QString::fromLatin1(standIn->anonKey()));
        settings.setValue(DefaultsKeys::tavrinSiteURL.toString(), standIn->baseAddress().toString());
        settings.setValue(DefaultsKeys::syncEmail.toString(), QString::fromLatin1(email));
        settings.setValue(DefaultsKeys::relayEnabled.toString(), true);
    }

    void TearDown() override
    {
        // Null when SetUp stopped early or the test never called startApp.
        if (app) {
            app->kill();
            // The process must have ended before its exit code and the rest of its output are read
            // below.
            app->waitForFinished(10'000);
            if (HasFailure())
                std::fprintf(stderr, "--- the app's log (exit %d) ---\n%s\n%s\n", app->exitCode(),
                             app->readAllStandardOutput().right(3000).constData(),
                             app->readAllStandardError().right(6000).constData());
        }
        WaitingTokens::removeAccount(appTokens(), SupabaseAuth::refreshTokenItem.toString());
        SignedInAccount::TearDown();
    }

    static TokenStore appTokens() { return TokenStore(Keychain(u"com.brindlecove.Tavrin"_s)); }

    void startApp()
    {
        app = std::make_unique<QProcess>();
        QProcessEnvironment env = AppHome::environment(home, AppHome::Host::user);
        // The app shares the test's session bus, but its system bus is the one started in SetUp.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, systemBus);
        app->setProcessEnvironment(env);
        app->start(QStringLiteral(TAVRIN_EXECUTABLE), {});
        ASSERT_TRUE(app->waitForStarted());
    }

    // How often the app joined the user's relay channel.
    int relayJoins() const
    {
        // Topics are compared exactly, so the id is lowercased first.
        const QString topic = u"realtime:relay:"_s + QString::fromLatin1(userID).toLower();
        return int(std::ranges::count_if(standIn->realtime().received(), [&topic](const PhoenixFrame& frame) {
            return frame.event == u"phx_join"_s && frame.topic == topic;
        }));
    }

    LogindStandIn logind;
    QString systemBus;
    ScopedHome home;
    std::unique_ptr<QProcess> app;
};

} // namespace

TEST_F(AppRelay, TheRelayOpensItsChannelAfreshWhenTheComputerWakes)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    const auto running = [&] { return app->state() == QProcess::Running; };
    // Also ends when the app exits, so a crash fails at once instead of after 60 seconds. The
    // inhibit call shows that the app has reached logind; a D-Bus signal sent before it listens
    // would be lost.
    ASSERT_TRUE(waitUntil([&] { return (relayJoins() > 0 && !logind.inhibitCalls.isEmpty()) || !running(); },
                          std::chrono::seconds(60)))
        << "the app never joined the relay channel or never listened to logind";
    ASSERT_TRUE(running());

    // Taken before the wake, so only a new join passes: with 1 join so far, the count must reach
    // 2.
    const int joined = relayJoins();
    // In logind's PrepareForSleep signal, false means the computer has woken.
    ASSERT_TRUE(logind.announce(false));
    EXPECT_TRUE(waitUntil([&] { return relayJoins() > joined; }, std::chrono::seconds(60)));
}
