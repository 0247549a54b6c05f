#pragma once

// Requests to a running app's agent API as coding agents send them: over
// loopback to the port and with the token of its endpoint file, one
// connection per request.

#include "agentapi/agent_endpoint.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <optional>

struct AgentReply {
    int status = 0;
    QByteArray body;

    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

inline QByteArray agentRequestBytes(const AgentEndpoint& endpoint, const QByteArray& method, const QByteArray& path,
                                    const QByteArray& body)
{
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                         endpoint.token.toUtf8() + "\r\nConnection: close\r\n";
    if (!body.isEmpty())
        request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

// One request on a connection of its own; the server closes it after
// replying. None when the app did not answer (it is not running, or it ended
// while the request was in).
inline std::optional<AgentReply> agentCall(const AgentEndpoint& endpoint, const QByteArray& method,
                                           const QByteArray& path, const QByteArray& body = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, endpoint.port);
    if (!socket.waitForConnected(10'000))
        return std::nullopt;
    socket.write(agentRequestBytes(endpoint, method, path, body));
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30'000))
        reply += socket.readAll();
    reply += socket.readAll();
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine = reply.left(reply.indexOf("\r\n")).split(' ');
    if (headEnd < 0 || statusLine.size() < 2)
        return std::nullopt;
    return AgentReply{statusLine[1].toInt(), reply.mid(headEnd + 4)};
}
