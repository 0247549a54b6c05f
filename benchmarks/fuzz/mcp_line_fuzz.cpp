// libFuzzer target over the MCP bridge's line loop: the input is what a client
// writes on standard input, read in chunks, split into lines and answered. No
// app is reachable (no endpoint file, nothing to start), so tool calls end in
// the bridge's own errors. Every line written back must be one JSON object with
// "jsonrpc" and "id".
// Fuzzed by run-api-fuzz beside this file; the tests replay its corpus.

#include "agentapi/mcp/mcp_bridge.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BridgeClient::Settings settings;
    settings.endpointFile = QStringLiteral("/nonexistent/agent-endpoint.json");
    MCPBridge bridge(settings);

    QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer input(&text);
    input.open(QIODevice::ReadOnly);
    QByteArray written;
    QBuffer output(&written);
    output.open(QIODevice::WriteOnly);
    bridge.run(input, output);

    if (!written.isEmpty() && !written.endsWith('\n'))
        __builtin_trap();
    for (const QByteArray& line : written.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject reply = QJsonDocument::fromJson(line).object();
        if (reply.value(QStringLiteral("jsonrpc")) != QStringLiteral("2.0") || !reply.contains(QStringLiteral("id")))
            __builtin_trap();
    }
    return 0;
}
