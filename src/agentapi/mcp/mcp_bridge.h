#pragma once

#include "agentapi/mcp/bridge_client.h"
#include "agentapi/mcp/bridge_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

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

    // Reads `input` in chunks until it ends, writing the answer to each line
    // (see answer()) to `output` as one line. A line longer than the API's body
    // limit is never held: it is answered with an invalid-request error "Body
    // too large." and a null id.
    void run(QIODevice& input, QIODevice& output);

    // The reply to one line without its line feed: nothing for a blank line or
    // a notification (an object without "id"); a parse error with a null id for
    // a line that is not strict JSON; an invalid-request error for JSON that is
    // no request, with the request's id whenever it has a usable one.
    std::optional<QByteArray> answer(QByteArrayView line);

    // Runs on standard input and output; the caller ends the process with status
    // 0 afterwards. Needs a QCoreApplication (not a GUI one) to exist.
    static void runOnStandardStreams();

    // The result of a request, and of a tool call, written as JSON.
    std::expected<QByteArray, BridgeError> handle(const QString& method, const QJsonObject& params);
    std::expected<QByteArray, BridgeError> callTool(const QJsonObject& params);

private:
    BridgeClient m_client;
};
