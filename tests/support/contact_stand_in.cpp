#include "support/contact_stand_in.h"

#include <QJsonDocument>
#include <QTcpSocket>

namespace {

QByteArray errorBody(const char* text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromLatin1(text)}})
        .toJson(QJsonDocument::Compact);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 415:
        return "Unsupported Media Type";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The request head and body once all of it has arrived; none while more is due.
std::optional<ContactStandIn::Request> parsedRequest(const QByteArray& buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    ContactStandIn::Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    request.json = QJsonDocument::fromJson(request.body).object();
    return request;
}

} // namespace

ContactStandIn::ContactStandIn(QObject* parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost);
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QUrl ContactStandIn::baseAddress() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

void ContactStandIn::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        const std::optional<Request> request = parsedRequest(buffer);
        if (!request)
            return;
        m_requests.append(*request);
        const auto [status, body] = answer(*request);
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
}

std::pair<int, QByteArray> ContactStandIn::answer(const Request& request)
{
    if (m_scripted)
        return std::exchange(m_scripted, std::nullopt).value();
    if (request.path != "/api/contact")
        return {404, errorBody("not found")};
    if (request.method != "POST")
        return {405, errorBody("method not allowed")};
    if (!request.headers.value("content-type").startsWith("application/json"))
        return {415, errorBody("send JSON")};
    for (const char* member : {"topic", "message", "path"}) {
        if (!request.json.value(QLatin1StringView(member)).isString())
            return {400, errorBody("topic, message and path are required")};
    }
    if (request.json.value(QStringLiteral("message")).toString().size() > messageLimit)
        return {400, errorBody("message is too long")};

    const QByteArray authorization = request.headers.value("authorization");
    if (!authorization.isEmpty()) {
        const QByteArray token = authorization.startsWith("Bearer ") ? authorization.mid(7) : QByteArray();
        if (!m_tokens.contains(token))
            return {401, errorBody("invalid token")};
        if (m_tokens.value(token) == Token::waitsForCode)
            return {401, R"({"code":"mfa_required","error":"second factor required"})"};
    } else if (!request.json.value(QStringLiteral("name")).isString() ||
               !request.json.value(QStringLiteral("email")).isString()) {
        return {400, errorBody("name and email are required")};
    }
    if (m_taken >= messagesTaken)
        return {429, errorBody("rate limited")};
    ++m_taken;
    return {200, "{}"};
}
