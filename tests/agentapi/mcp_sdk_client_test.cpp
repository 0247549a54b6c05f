#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The MCP TypeScript SDK's client against the bridge on real standard streams.
TEST(MCPSdkClient, HandshakeToolListAndCallsPassTheSdksChecks)
{
    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAVRIN_TEST_PEERS", TAVRIN_TEST_PEERS);
    node.setProcessEnvironment(environment);
    node.start("node", {MCP_SDK_CLIENT_SCRIPT, MCP_BRIDGE_PEER});
    ASSERT_TRUE(node.waitForStarted(10'000)) << "node is needed for this test";
    ASSERT_TRUE(node.waitForFinished(60'000));
    const QByteArray errors = node.readAllStandardError();
    EXPECT_EQ(node.exitCode(), 0) << errors.constData();
    EXPECT_EQ(node.readAllStandardOutput().trimmed(), "ok") << errors.constData();
}
