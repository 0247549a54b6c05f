/*
 * Listens on a free loopback port, gathers each connection's bytes until the request headers are
 * complete, records the target, then acts on the mode set at that moment.
 */
#include "support/stand_in_registry.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

StandInRegistry::StandInRegistry()
{
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    });
}

QString StandInRegistry::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
}

void StandInRegistry::answer(QTcpSocket* socket)
{
    m_pending[socket] += socket->readAll();
    if (!m_pending[socket].contains("\r\n\r\n"))
        return;
    // The second word of the request line: "GET /search?q=a HTTP/1.1" gives "/search?q=a". It is
    // recorded before the mode is checked, so unanswered requests count too.
    targets.append(m_pending[socket].split(' ').value(1));
    if (mode == Answer::silence)
        return;
    if (mode == Answer::reply) {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }
    socket->disconnectFromHost();
}
