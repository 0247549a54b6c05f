#pragma once

#include "agentapi/mcp/bridge_client.h"
#include "agentapi/mcp/bridge_error.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>

class QIODevice;

// The executable's "--mcp" mode: an MCP server speaking JSON-RPC 2.0, one
// message per line, that turns an agent's tool calls into requests on the
// running app's local API. It holds no bench data, opens no window and never
// touches the store. Messages are served strictly one after another.
class MCPBridge {
public:
    using BridgeError = ::BridgeError;

    // Answered when the client asks for a version not in the list, or none.
    static const QStringList protocolVersions;

    explicit MCPBridge(BridgeClient::Settings settings = BridgeClient::Settings::standard());

    // Reads `input` until it ends, writing one reply line per request to
    // `output`. Lines that are not JSON objects with an "id" get no reply.
    void run(QIODevice& input, QIODevice& output);

    // Runs on standard input and output; the caller ends the process with status
    // 0 afterwards. Needs a QCoreApplication (not a GUI one) to exist.
    static void runOnStandardStreams();

    std::expected<QJsonObject, BridgeError> handle(const QString& method, const QJsonObject& params);
    std::expected<QJsonObject, BridgeError> callTool(const QJsonObject& params);

private:
    BridgeClient m_client;
};
