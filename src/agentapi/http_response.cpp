#include "agentapi/http_response.h"

#include "platform/json_writer.h"

#include <QJsonObject>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    }
    return "Error";
}

} // namespace

QByteArray HTTPResponse::wireData() const
{
    QByteArray wire = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    wire += "Content-Type: application/json\r\n";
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
