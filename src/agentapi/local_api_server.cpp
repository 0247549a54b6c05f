#include "agentapi/local_api_server.h"

#include "agentapi/api_connection.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <optional>
#include <utility>

#include <openssl/crypto.h>

LocalAPIServer::LocalAPIServer(Handler handler, QObject* parent)
    : LocalAPIServer(std::move(handler), parent, Deadlines{})
{}

LocalAPIServer::LocalAPIServer(Handler handler, QObject* parent, Deadlines deadlines)
    : QObject(parent), m_handler(std::move(handler)), m_deadlines(deadlines)
{
    m_graceEnd.setSingleShot(true);
    connect(&m_graceEnd, &QTimer::timeout, this, &LocalAPIServer::accept);
}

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
    // Connections that come faster than the table turns over wait in the
    // system's queue, which costs no descriptor, rather than have their
    // handshake dropped and tried again a second or more later.
    listener->setListenBacklogSize(listenBacklog);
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
    for (int taken = 0; taken < acceptsPerPass && m_listener->hasPendingConnections(); ++taken) {
        const Room room = m_connections.size() < maxConnections ? Room::made : makeRoom();
        if (room == Room::later)
            return;
        QTcpSocket* socket = m_listener->nextPendingConnection();
        // A peer that hung up while it waited in the queue has nothing to say.
        if (room == Room::none || socket->state() == QAbstractSocket::UnconnectedState) {
            socket->abort();
            delete socket;
            continue;
        }
        auto* connection = new APIConnection(socket, authorize, m_handler, m_deadlines, this);
        m_connections.append(connection);
        connect(connection, &QObject::destroyed, this, [this, connection] {
            m_connections.removeOne(connection);
            // A place came free for a connection still waiting in the queue.
            if (m_listener && m_listener->hasPendingConnections())
                QMetaObject::invokeMethod(this, &LocalAPIServer::accept, Qt::QueuedConnection);
        });
    }
    // The rest wait for the next pass, after the loop has read the open ones.
    if (m_listener->hasPendingConnections())
        QMetaObject::invokeMethod(this, &LocalAPIServer::accept, Qt::QueuedConnection);
}

LocalAPIServer::Room LocalAPIServer::makeRoom()
{
    // Connections whose peers are gone hold no place, whatever closed them.
    const qsizetype gone = m_connections.removeIf([](APIConnection* connection) {
        if (!connection->isGone())
            return false;
        connection->drop();
        return true;
    });
    if (gone > 0)
        return Room::made;
    // The idlest is the one silent longest, whatever its grace: one that has
    // sent since it came is never closed in its stead.
    APIConnection* idlest = nullptr;
    for (APIConnection* connection : std::as_const(m_connections)) {
        if (!connection->awaitsHead() || connection->hasBytesWaiting())
            continue;
        if (!idlest || connection->lastHeard() < idlest->lastHeard())
            idlest = connection;
    }
    if (!idlest)
        return Room::none;
    const auto now = std::chrono::steady_clock::now();
    const auto graceEnd = idlest->connected() + m_deadlines.grace;
    if (graceEnd <= now) {
        m_connections.removeOne(idlest);
        idlest->drop();
        return Room::made;
    }
    if (!m_graceEnd.isActive())
        m_graceEnd.start(std::chrono::ceil<std::chrono::milliseconds>(graceEnd - now));
    return Room::later;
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

#include "moc_local_api_server.cpp"
