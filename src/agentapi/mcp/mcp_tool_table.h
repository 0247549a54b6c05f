#pragma once

#include "agentapi/mcp/bridge_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

// The bench's 29 MCP tools: how "tools/list" describes each (the descriptions
// are the only guidance an agent gets, so their wording is fixed) and how a call
// of each becomes one request on the local agent API.
namespace MCPToolTable {

struct ToolRequest {
    QString method; // "GET" or "POST"
    QString path;   // beginning with "/v1/"
    std::optional<QJsonObject> body;
};

// Turns a project reference into its id; may ask the app and fail.
using ProjectResolver = std::function<std::expected<QString, BridgeError>(const QJsonValue& reference)>;

// The tool descriptions in list order.
QJsonArray tools();

QJsonObject objectSchema(const QJsonObject& properties, const QStringList& required);

// Maps a call to its request. `checkout` is the folder the bridge was started
// in, which a hand-in names as the checkout being handed in.
std::expected<ToolRequest, BridgeError> request(const QString& tool, const QJsonObject& arguments,
                                                const ProjectResolver& projectID, const QString& checkout);

} // namespace MCPToolTable
