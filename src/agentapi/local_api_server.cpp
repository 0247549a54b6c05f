#include "agentapi/local_api_server.h"

#include "agentapi/api_connection.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <openssl/crypto.h>

LocalAPIServer::LocalAPIServer(Handler handler, QObject* parent)
    : LocalAPIServer(std::move(handler), parent, Deadlines{})
{}

LocalAPIServer::LocalAPIServer(Handler handler, QObject* parent, Deadlines deadlines)
    : QObject(parent), m_handler(std::move(handler)), m_deadlines(deadlines)
{}

LocalAPIServer::~LocalAPIServer() = default;

void LocalAPIServer::start()
{
    if (m_listener)
        return;
    if (!m_quitHooked && QCoreApplication::instance()) {
        m_quitHooked = true;
        // The process simply ends after this; only the file has to go.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [] { AgentEndpoint::remove(); });
    }

    const auto left = AgentEndpoint::load();
    m_token = left && AgentEndpoint::isWellFormedToken(left->token) ? left->token : AgentEndpoint::newToken();

    auto* listener = new QTcpServer(this);
    if (!listener->listen(QHostAddress::LocalHost, 0)) {
        qCCritical(lcAgent).noquote() << "Could not start the agent listener:" << listener->errorString();
        delete listener;
        return;
    }
    m_listener = listener;
    connect(listener, &QTcpServer::newConnection, this, &LocalAPIServer::accept);
    connect(listener, &QTcpServer::acceptError, this, &LocalAPIServer::listenerFailed);

    const quint16 port = listener->serverPort();
    AgentEndpoint::write(port, m_token);
    m_endpoint = AgentEndpoint{port, m_token};
    qCWarning(lcAgent).noquote() << "Agent API listening on 127.0.0.1:" + QString::number(port);
}

void LocalAPIServer::stop()
{
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener.clear();
    }
    m_endpoint.reset();
    AgentEndpoint::remove();
}

void LocalAPIServer::accept()
{
    if (!m_listener)
        return;
    const QString expected = m_token;
    const HTTPRequest::Authorize authorize = [expected](const std::optional<QString>& presented) {
        return tokenMatches(presented, expected);
    };
    for (int taken = 0; taken < acceptsPerPass; ++taken) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        if (!socket)
            return;
        if (m_connections.size() >= maxConnections && !dropIdlest()) {
            socket->abort();
            delete socket;
            continue;
        }
        auto* connection = new APIConnection(socket, authorize, m_handler, m_deadlines, this);
        m_connections.append(connection);
        connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.removeOne(connection); });
    }
    // The rest wait for the next pass, after the loop has read the open ones.
    if (m_listener->hasPendingConnections())
        QMetaObject::invokeMethod(this, &LocalAPIServer::accept, Qt::QueuedConnection);
}

bool LocalAPIServer::dropIdlest()
{
    APIConnection* idlest = nullptr;
    for (APIConnection* connection : std::as_const(m_connections)) {
        if (connection->awaitsHead() && !connection->hasBytesWaiting() &&
            (!idlest || connection->lastHeard() < idlest->lastHeard()))
            idlest = connection;
    }
    if (!idlest)
        return false;
    m_connections.removeOne(idlest);
    idlest->drop();
    return true;
}

void LocalAPIServer::listenerFailed(QAbstractSocket::SocketError)
{
    qCCritical(lcAgent).noquote() << "Agent listener failed:" << (m_listener ? m_listener->errorString() : QString());
    stop();
}

bool LocalAPIServer::tokenMatches(const std::optional<QString>& presented, const QString& expected)
{
    if (!presented)
        return false;
    const QByteArray given = presented->toUtf8();
    const QByteArray wanted = expected.toUtf8();
    if (given.size() != wanted.size())
        return false;
    return CRYPTO_memcmp(given.constData(), wanted.constData(), size_t(given.size())) == 0;
}
