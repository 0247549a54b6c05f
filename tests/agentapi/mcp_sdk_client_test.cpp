#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Runs one of the SDK client's scripts against a peer: it must end well and say "ok".
void runClient(const char* script, const char* peer)
{
    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TAVRIN_TEST_PEERS", TAVRIN_TEST_PEERS);
    node.setProcessEnvironment(environment);
    node.start("node", {script, peer});
    ASSERT_TRUE(node.waitForStarted(10'000)) << "node is needed for this test";
    ASSERT_TRUE(node.waitForFinished(60'000));
    const QByteArray errors = node.readAllStandardError();
    EXPECT_EQ(node.exitCode(), 0) << errors.constData();
    EXPECT_EQ(node.readAllStandardOutput().trimmed(), "ok") << errors.constData();
}

} // namespace

// The MCP TypeScript SDK's client against the bridge on real standard streams.
TEST(MCPSdkClient, HandshakeToolListAndCallsPassTheSdksChecks)
{
    runClient(MCP_SDK_CLIENT_SCRIPT, MCP_BRIDGE_PEER);
}

// The same client calling the tools of the routes that need the bench, the
// stack caches and a window, answered by the real router.
TEST(MCPSdkClient, TheRoutesToolsAnswerThroughTheRealRouter)
{
    runClient(MCP_BENCH_CLIENT_SCRIPT, MCP_BENCH_PEER);
}
