// The whole road of a coding agent: the MCP TypeScript SDK's client starts
// "tavrin --mcp", which reaches the real app's local API. The app runs as a
// user's app (no test host, so it listens), in a home of its own.

#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

// A home of its own for the app and everything it starts, with the test host
// left out of the environment.
class AgentRoad : public testing::Test {
protected:
    void SetUp() override
    {
        home.set("XDG_RUNTIME_DIR", home.path(QStringLiteral("runtime")));
        ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("runtime"))));
        QFile::setPermissions(home.path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TAVRIN_TEST_PEERS"), QStringLiteral(TAVRIN_TEST_PEERS));
        environment.remove(QStringLiteral("TAVRIN_TEST_HOST"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("TZ"), zoneAtNoon());
    }

    // A zone where it is about noon now. The agent logs time that ends now,
    // and a work day begins at five in the morning: in the early hours the
    // logged time would belong to the day before, and "today" not show it.
    static QString zoneAtNoon()
    {
        const int hoursAhead = 12 - QDateTime::currentDateTimeUtc().time().hour();
        // POSIX counts a zone's offset westward, so east of UTC is negative.
        return QStringLiteral("NOON%1").arg(-hoursAhead);
    }

    QString dataFile(const QString& name) const
    {
        return home.path(QStringLiteral("data/com.brindlecove.Tavrin/") + name);
    }

    ScopedHome home;
    QProcessEnvironment environment;
};

TEST_F(AgentRoad, AnAgentsDayOfToolCallsThroughTheSdkReachesTheAppAndQuittingRemovesTheEndpoint)
{
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(TAVRIN_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10'000));
    const QString endpoint = dataFile(QStringLiteral("agent-endpoint.json"));
    waitUntil([&] { return QFileInfo::exists(endpoint) || app.state() != QProcess::Running; });
    ASSERT_TRUE(QFileInfo::exists(endpoint)) << "the app wrote no endpoint file";

    QProcess node;
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral("node"), {QStringLiteral(MCP_SDK_APP_CLIENT_SCRIPT), QStringLiteral(TAVRIN_EXECUTABLE)});
    ASSERT_TRUE(node.waitForStarted(10'000)) << "node is needed for this test";
    EXPECT_TRUE(node.waitForFinished(90'000));
    const QByteArray errors = node.readAllStandardError();
    EXPECT_EQ(node.exitCode(), 0) << errors.constData();
    EXPECT_EQ(node.readAllStandardOutput().trimmed(), "ok") << errors.constData();

    // The way the session ends an app: it quits as it would from its menu.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(30'000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(endpoint));
}

TEST_F(AgentRoad, TheBridgeModeAnswersWithoutTheStoreAndEndsWithStatusZeroWhenInputEnds)
{
    QProcess bridge;
    bridge.setProcessEnvironment(environment);
    // "--mcp" counts in any position.
    bridge.start(QStringLiteral(TAVRIN_EXECUTABLE), {QStringLiteral("-x"), QStringLiteral("--mcp")});
    ASSERT_TRUE(bridge.waitForStarted(10'000));
    bridge.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})"
                 "\n");
    bridge.closeWriteChannel();
    ASSERT_TRUE(bridge.waitForFinished(30'000));
    EXPECT_EQ(bridge.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bridge.exitCode(), 0);
    EXPECT_TRUE(bridge.readAllStandardOutput().contains(R"("protocolVersion":"2025-03-26")"));
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("default.store"))));
}
