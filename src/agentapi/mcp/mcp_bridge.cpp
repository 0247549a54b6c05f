#include "agentapi/mcp/mcp_bridge.h"

#include "agentapi/http_request.h"
#include "agentapi/mcp/line_reader.h"
#include "agentapi/mcp/mcp_tool_table.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <malloc.h>
#include <unistd.h>

const QStringList MCPBridge::protocolVersions{QStringLiteral("2025-06-18"), QStringLiteral("2025-03-26"),
                                              QStringLiteral("2024-11-05")};

MCPBridge::MCPBridge(BridgeClient::Settings settings) : m_client(std::move(settings)) {}

namespace {

// Heap the bridge keeps for reuse once freed; see runOnStandardStreams.
constexpr int keptHeapBytes = 8 * 1024 * 1024;

// Standard input as it comes: one read(2) of whatever the client has sent so
// far. QFile on a pipe keeps reading until it has all it asked for, which would
// hold back the answer to a short request, and unbuffered it reads a line one
// byte per call.
class StandardInput : public QIODevice {
public:
    StandardInput() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        while (true) {
            const ssize_t got = ::read(STDIN_FILENO, data, size_t(maxSize));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

BridgeError invalidRequest()
{
    return {BridgeError::invalidRequest, QStringLiteral("Invalid Request")};
}

constexpr JsonWriter::Options lineOptions{.slashes = JsonWriter::Slashes::Plain,
                                          .nullMembers = JsonWriter::NullMembers::Keep};

std::optional<QByteArray> replyLine(const QJsonObject& reply)
{
    const auto bytes = JsonWriter::write(reply, lineOptions);
    if (!bytes)
        return std::nullopt;
    return *bytes + '\n';
}

// The line of a result already written, as replyLine would write the object
// around it: members in the order of their keys.
std::optional<QByteArray> resultLine(const QJsonValue& id, const QByteArray& result)
{
    const auto writtenID = JsonWriter::write(id, lineOptions);
    if (!writtenID)
        return std::nullopt;
    return "{\"id\":" + *writtenID + ",\"jsonrpc\":\"2.0\",\"result\":" + result + "}\n";
}

std::expected<QByteArray, BridgeError> writtenResult(const QJsonObject& result)
{
    const auto bytes = JsonWriter::write(result, lineOptions);
    if (!bytes)
        return std::unexpected(BridgeError{BridgeError::internalError, bytes.error().message()});
    return *bytes;
}

std::optional<QByteArray> errorReply(const QJsonValue& id, const BridgeError& error)
{
    return replyLine(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                 {QStringLiteral("id"), id},
                                 {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), error.code},
                                                                       {QStringLiteral("message"), error.message}}}});
}

void sendLine(QIODevice& output, const QByteArray& line)
{
    output.write(line);
    if (auto* file = qobject_cast<QFileDevice*>(&output))
        file->flush();
}

} // namespace

void MCPBridge::run(QIODevice& input, QIODevice& output)
{
    // A line longer than the API's body limit carries nothing the app would
    // take, so it is dropped as it arrives instead of being held whole.
    LineReader lines(input, HTTPRequest::maxBodyBytes);
    while (true) {
        const LineReader::Next next = lines.next();
        if (std::holds_alternative<LineReader::End>(next))
            return;
        const auto* line = std::get_if<LineReader::Line>(&next);
        // Nothing of a dropped line is left to find its id in.
        const auto reply =
            line ? answer(line->bytes)
                 : errorReply(QJsonValue::Null, {BridgeError::invalidRequest, HTTPRequest::bodyTooLargeMessage()});
        if (reply)
            sendLine(output, *reply);
    }
}

std::optional<QByteArray> MCPBridge::answer(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return std::nullopt;
    const auto read = JsonReader::object(line);
    if (!read)
        return errorReply(QJsonValue::Null, read.error().kind == JsonReader::Error::Kind::WrongTop
                                                ? invalidRequest()
                                                : BridgeError{BridgeError::parseError, QStringLiteral("Parse error")});
    const QJsonObject& message = *read;
    // Without an id it is a notification: neither answered nor acted on.
    if (!message.contains(QStringLiteral("id")))
        return std::nullopt;
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (!id.isString() && !id.isDouble() && !id.isNull())
        return errorReply(QJsonValue::Null, invalidRequest());
    const QJsonValue method = message.value(QStringLiteral("method"));
    if (!method.isString())
        return errorReply(id, invalidRequest());
    const auto result = handle(method.toString(), message.value(QStringLiteral("params")).toObject());
    if (!result)
        return errorReply(id, result.error());
    return resultLine(id, *result);
}

void MCPBridge::runOnStandardStreams()
{
    // Each call's buffers are as large as the reply they carry. By default the
    // allocator hands them back to the system after every call and the next
    // call faults fresh pages in, which costs several times what the call does
    // otherwise; so freed memory up to a bound is kept, and only buffers beyond
    // it (a huge line) are mapped and returned on their own.
    ::mallopt(M_MMAP_THRESHOLD, keptHeapBytes);
    ::mallopt(M_TRIM_THRESHOLD, keptHeapBytes);
    StandardInput input;
    QFile output;
    if (!output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    MCPBridge().run(input, output);
}

std::expected<QByteArray, BridgeError> MCPBridge::handle(const QString& method, const QJsonObject& params)
{
    if (method == QLatin1String("initialize")) {
        const QJsonValue name = params.value(QStringLiteral("clientInfo")).toObject().value(QStringLiteral("name"));
        if (name.isString())
            m_client.setClientName(name.toString());
        const QJsonValue asked = params.value(QStringLiteral("protocolVersion"));
        const QString version = asked.isString() && protocolVersions.contains(asked.toString())
                                    ? asked.toString()
                                    : protocolVersions.front();
        return writtenResult(QJsonObject{
            {QStringLiteral("protocolVersion"), version},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject{}}}},
            {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("tavrin")},
                                                       {QStringLiteral("version"), QStringLiteral("4.0")}}}});
    }
    if (method == QLatin1String("tools/list"))
        return writtenResult(QJsonObject{{QStringLiteral("tools"), MCPToolTable::tools()}});
    if (method == QLatin1String("tools/call"))
        return callTool(params);
    if (method == QLatin1String("ping"))
        return writtenResult(QJsonObject{});
    return std::unexpected(BridgeError{BridgeError::unknownMethod, QStringLiteral("Unknown method ") + method});
}

std::expected<QByteArray, BridgeError> MCPBridge::callTool(const QJsonObject& params)
{
    const QJsonValue name = params.value(QStringLiteral("name"));
    const auto request = MCPToolTable::request(
        name.isString() ? name.toString() : QString(), params.value(QStringLiteral("arguments")).toObject(),
        [this](const QJsonValue& reference) { return m_client.projectID(reference); }, QDir::currentPath());
    if (!request)
        return std::unexpected(request.error());
    const auto reply = m_client.call(request->method, request->path, request->body);
    if (!reply)
        return std::unexpected(reply.error());
    const bool failed = reply->status < 200 || reply->status >= 300;
    return "{\"content\":" + BridgeClient::writtenContent(reply->body) + ",\"isError\":" + (failed ? "true" : "false") +
           '}';
}
