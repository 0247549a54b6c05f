#include "agent_api_call.h"
#include "support/silent_secret_service.h"
#include "tavrin_process.h"

#include "platform/defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The keychain is asked for the account's session and the forges' tokens as
// the app starts. One that never answers holds neither the first window nor
// the quit: a call on the session bus would otherwise hold the start until
// it timed out, longer than the wait for the window here. The request to
// end the app quits it as its Quit command does, so the window it showed
// opens again at the next start.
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
    // hooked to the quit runs. The app answers on it while the keychain
    // still owes the account's and the forges' answers.
    const std::optional<AgentEndpoint> endpoint = waitForEndpoint(app);
    ASSERT_TRUE(endpoint) << log.constData();
    const std::optional<AgentReply> projects = agentCall(*endpoint, "GET", "/v1/projects");
    ASSERT_TRUE(projects) << log.constData();
    EXPECT_EQ(projects->status, 200);
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(30'000)) << log.constData();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(endpointPath()));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/default.store")));
    const std::optional<QByteArray> kept = Defaults(settingsPath()).dataValue(u"openBenchWindows");
    ASSERT_TRUE(kept) << "the open windows were not kept for the next start\n" << log.constData();
    EXPECT_EQ(QJsonDocument::fromJson(*kept).array().size(), 1) << kept->constData();
}

} // namespace
