/*
 * Builds the API's JSON replies and turns a reply into the bytes that go out on the connection.
 * error() wraps its message in an object and passes it to json(), so both share one writer, and
 * wireData() puts the head in front of whatever body the reply then holds.
 */
#include "agentapi/http_response.h"

#include "platform/json_writer.h"

#include <QJsonObject>

#include <algorithm>
#include <iterator>

namespace {

struct Reason {
    int status;
    const char* phrase;
};

// Every status the server and the routes answer with, under its standard phrase.
constexpr Reason reasons[] = {
    {200, "OK"},
    {201, "Created"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {411, "Length Required"},
    {413, "Content Too Large"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {503, "Service Unavailable"},
};

QByteArray reasonPhrase(int status)
{
    // A status missing from the table still goes out, with "Error" as its phrase: 418 would give
    // "HTTP/1.1 418 Error".
    const auto found = std::ranges::find(reasons, status, &Reason::status);
    return found == std::end(reasons) ? QByteArrayLiteral("Error") : QByteArray(found->phrase);
}

} // namespace

QByteArray HTTPResponse::wireData() const
{
    QByteArray wire = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    wire += "Content-Type: application/json\r\n";
    // Counted in bytes, not characters, because the client uses it to tell where the body ends.
    wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    wire += "Connection: close\r\n\r\n";
    wire += body;
    return wire;
}

HTTPResponse HTTPResponse::json(const QJsonValue& value, int status)
{
    auto written = JsonWriter::write(value);
    return {status, written ? *written : QByteArrayLiteral("{}")};
}

HTTPResponse HTTPResponse::error(const QString& message, int status)
{
    return json(QJsonObject{{QStringLiteral("error"), message}}, status);
}
