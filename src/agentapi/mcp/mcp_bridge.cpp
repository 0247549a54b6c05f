#include "agentapi/mcp/mcp_bridge.h"

#include "agentapi/mcp/mcp_tool_table.h"
#include "platform/json_writer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <unistd.h>

const QStringList MCPBridge::protocolVersions{QStringLiteral("2025-06-18"), QStringLiteral("2025-03-26"),
                                              QStringLiteral("2024-11-05")};

MCPBridge::MCPBridge(BridgeClient::Settings settings) : m_client(std::move(settings)) {}

void MCPBridge::run(QIODevice& input, QIODevice& output)
{
    while (true) {
        // Every line but the end of input holds at least its line feed.
        QByteArray line = input.readLine();
        if (line.isEmpty())
            return;
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            continue;
        const QJsonObject message = document.object();
        // Without an id it is a notification: neither answered nor acted on.
        if (!message.contains(QStringLiteral("id")))
            continue;
        const QJsonValue method = message.value(QStringLiteral("method"));
        const auto result = handle(method.isString() ? method.toString() : QString(),
                                   message.value(QStringLiteral("params")).toObject());

        QJsonObject reply{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                          {QStringLiteral("id"), message.value(QStringLiteral("id"))}};
        if (result)
            reply.insert(QStringLiteral("result"), *result);
        else
            reply.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), result.error().code},
                                                              {QStringLiteral("message"), result.error().message}});
        const auto bytes = JsonWriter::write(reply, {.slashes = JsonWriter::Slashes::Plain,
                                                     .nullMembers = JsonWriter::NullMembers::Keep});
        if (!bytes)
            continue;
        output.write(*bytes + '\n');
        if (auto* file = qobject_cast<QFileDevice*>(&output))
            file->flush();
    }
}

void MCPBridge::runOnStandardStreams()
{
    // Unbuffered on the descriptors themselves: a buffered read could wait for
    // more input than the client has sent before the bridge answers it.
    QFile input;
    QFile output;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    MCPBridge().run(input, output);
}

std::expected<QJsonObject, BridgeError> MCPBridge::handle(const QString& method, const QJsonObject& params)
{
    if (method == QLatin1String("initialize")) {
        const QJsonValue name = params.value(QStringLiteral("clientInfo")).toObject().value(QStringLiteral("name"));
        if (name.isString())
            m_client.setClientName(name.toString());
        const QJsonValue asked = params.value(QStringLiteral("protocolVersion"));
        const QString version = asked.isString() && protocolVersions.contains(asked.toString()) ? asked.toString()
                                                                                                 : protocolVersions.front();
        return QJsonObject{
            {QStringLiteral("protocolVersion"), version},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject{}}}},
            {QStringLiteral("serverInfo"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("tavrin")}, {QStringLiteral("version"), QStringLiteral("4.0")}}}};
    }
    if (method == QLatin1String("tools/list"))
        return QJsonObject{{QStringLiteral("tools"), MCPToolTable::tools()}};
    if (method == QLatin1String("tools/call"))
        return callTool(params);
    if (method == QLatin1String("ping"))
        return QJsonObject{};
    return std::unexpected(BridgeError{BridgeError::unknownMethod, QStringLiteral("Unknown method ") + method});
}

std::expected<QJsonObject, BridgeError> MCPBridge::callTool(const QJsonObject& params)
{
    const QJsonValue name = params.value(QStringLiteral("name"));
    const auto request = MCPToolTable::request(
        name.isString() ? name.toString() : QString(), params.value(QStringLiteral("arguments")).toObject(),
        [this](const QJsonValue& reference) { return m_client.projectID(reference); },
        QDir::currentPath());
    if (!request)
        return std::unexpected(request.error());
    const auto reply = m_client.call(request->method, request->path, request->body);
    if (!reply)
        return std::unexpected(reply.error());
    return QJsonObject{{QStringLiteral("content"), BridgeClient::content(reply->text)},
                       {QStringLiteral("isError"), reply->status < 200 || reply->status >= 300}};
}
