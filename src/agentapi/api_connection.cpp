#include "agentapi/api_connection.h"

#include <QTcpSocket>

namespace {
// The most a single read takes from the socket; Qt buffers no more than this.
constexpr qint64 chunkBytes = 65536;
} // namespace

APIConnection::APIConnection(QTcpSocket* socket, HTTPRequest::Authorize authorize, LocalAPIServer::Handler handler,
                             std::chrono::milliseconds watchdog, QObject* parent)
    : QObject(parent), m_socket(socket), m_authorize(std::move(authorize)), m_handler(std::move(handler))
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(chunkBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &APIConnection::receive);
    // Covers a peer that closes before its request is complete, a receive error
    // and the close after a reply alike: nothing more is sent.
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (!m_answered)
            m_socket->abort();
        deleteLater();
    });
    m_watchdog.setSingleShot(true);
    m_watchdog.setTimerType(Qt::PreciseTimer);
    connect(&m_watchdog, &QTimer::timeout, this, &APIConnection::watchdogFired);
    m_watchdog.start(watchdog);
    receive();
}

void APIConnection::receive()
{
    while (!m_answered && m_socket->bytesAvailable() > 0) {
        m_buffer += m_socket->read(chunkBytes);
        const auto reading = HTTPRequest::read(m_buffer, m_authorize);
        if (const auto* refused = std::get_if<HTTPRequest::Refused>(&reading)) {
            answer(refused->response);
        } else if (const auto* complete = std::get_if<HTTPRequest::Complete>(&reading)) {
            // Whatever follows the first request on this connection is never read.
            answer(m_handler(complete->request));
        }
    }
    if (m_answered)
        m_socket->skip(m_socket->bytesAvailable());
}

void APIConnection::watchdogFired()
{
    if (m_answered) {
        // Answered, but the peer has not taken the whole reply yet: it gets no
        // more time than a request would.
        m_socket->abort();
        return;
    }
    answer(HTTPResponse::error(QStringLiteral("Too slow."), 408));
}

void APIConnection::answer(const HTTPResponse& response)
{
    m_answered = true;
    m_buffer.clear();
    m_socket->write(response.wireData());
    m_socket->disconnectFromHost();
}
