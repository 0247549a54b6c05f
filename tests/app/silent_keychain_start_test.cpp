#include "silent_secret_service.h"
#include "tavrin_process.h"

namespace {

// The keychain is asked for the account's session and the forges' tokens as
// the app starts. One that never answers holds neither the first window nor
// the quit: a call on the session bus would otherwise hold the start until
// it timed out, longer than the wait for the window here.
TEST_F(TavrinProcess, AKeychainThatNeverAnswersHoldsNeitherTheFirstWindowNorTheQuit)
{
    SilentSecretService keychain;
    const std::expected<QString, QString> bus = keychain.start();
    ASSERT_TRUE(bus) << bus.error().toStdString();
    QProcessEnvironment env = environment(Host::user);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *bus);
    const QString project = QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF");
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TAVRIN_EXECUTABLE), {project});
    ASSERT_TRUE(app.waitForStarted());

    // The link is taken once the first window is up.
    QByteArray log;
    const bool up = waitUntil([&] {
        log += app.readAllStandardError();
        return log.contains("Opening " + project.toUtf8()) || app.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(up && app.state() == QProcess::Running) << log.constData();
    // The keychain is asked without waiting, so its call may come after.
    EXPECT_TRUE(waitUntil([&] { return keychain.calls() > 0; })) << "the keychain was never asked";

    // Its agent endpoint is published, and goes with the quit, as what is
    // hooked to the quit runs.
    ASSERT_TRUE(waitForEndpoint(app)) << log.constData();
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(30'000)) << log.constData();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(endpointPath()));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/default.store")));
}

} // namespace
