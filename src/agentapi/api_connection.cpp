#include "agentapi/api_connection.h"

#include "platform/background_work.h"

#include <QTcpSocket>

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {
// The most a single read takes from the socket; Qt buffers no more than this.
constexpr qint64 chunkBytes = 65536;

// When the peer of `socket`, taken at `accepted`, connected: the last
// segment it acknowledged is the handshake's for a peer that has sent nothing
// since, and one that has sent has bytes waiting anyway. When it was taken if
// the system does not say.
std::chrono::steady_clock::time_point connectedAt(const QTcpSocket& socket,
                                                  std::chrono::steady_clock::time_point accepted)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return accepted;
    return accepted - std::chrono::milliseconds(info.tcpi_last_ack_recv);
}
} // namespace

APIConnection::APIConnection(QTcpSocket* socket, HTTPRequest::Authorize authorize, LocalAPIServer::Handler handler,
                             LocalAPIServer::Deadlines deadlines, QObject* parent)
    : QObject(parent), m_socket(socket), m_authorize(std::move(authorize)), m_handler(std::move(handler)),
      m_requestDeadline(deadlines.request, Qt::PreciseTimer), m_connected(connectedAt(*socket, m_lastHeard))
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
    m_watchdog.start(std::min(deadlines.head, deadlines.request));
    receive();
    endIfGone();
}

bool APIConnection::isGone() const
{
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

void APIConnection::endIfGone()
{
    if (isGone())
        deleteLater();
}

void APIConnection::receive()
{
    while (!m_answered && !m_waitingForWork && m_socket->bytesAvailable() > 0) {
        m_buffer += m_socket->read(chunkBytes);
        m_lastHeard = std::chrono::steady_clock::now();
        const auto reading = HTTPRequest::read(m_buffer, m_authorize);
        if (const auto* refused = std::get_if<HTTPRequest::Refused>(&reading)) {
            answer(refused->response);
        } else if (const auto* complete = std::get_if<HTTPRequest::Complete>(&reading)) {
            // Whatever follows the first request on this connection is never read.
            HTTPResponse response = m_handler(complete->request);
            if (response.later)
                answerLater(std::move(response.later));
            else if (response.awaited)
                await(response.awaited);
            else
                answer(response);
        } else if (m_awaiting == HTTPRequest::Incomplete::Awaiting::head &&
                   std::get<HTTPRequest::Incomplete>(reading).awaiting == HTTPRequest::Incomplete::Awaiting::body) {
            // The head has passed its checks: the body may take the rest of the
            // whole request's time.
            m_awaiting = HTTPRequest::Incomplete::Awaiting::body;
            watchUntilRequestDeadline();
        }
    }
    if (m_answered || m_waitingForWork)
        m_socket->skip(m_socket->bytesAvailable());
}

bool APIConnection::hasBytesWaiting() const
{
    if (m_socket->bytesAvailable() > 0)
        return true;
    int queued = 0;
    return ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &queued) == 0 && queued > 0;
}

void APIConnection::watchdogFired()
{
    if (m_answered) {
        // Answered, but the peer has not taken the whole reply yet: it gets no
        // more time than a request would.
        m_socket->abort();
        endIfGone();
        return;
    }
    answer(HTTPResponse::error(QStringLiteral("Too slow."), 408));
}

void APIConnection::drop()
{
    m_answered = true;
    m_watchdog.stop();
    m_socket->abort();
    deleteLater();
}

void APIConnection::watchUntilRequestDeadline()
{
    m_watchdog.start(std::chrono::milliseconds(m_requestDeadline.remainingTime()));
}

void APIConnection::answerLater(std::function<HTTPResponse()> work)
{
    // Nothing more is read. The work has what is left of the request's time:
    // when that runs out the watchdog answers, and the late reply is dropped.
    m_waitingForWork = true;
    watchUntilRequestDeadline();
    runInBackground(this, std::move(work), [this](const HTTPResponse& response) {
        m_waitingForWork = false;
        if (!m_answered)
            answer(response);
    });
}

void APIConnection::await(const std::function<void(QObject*, HTTPResponse::Deliver)>& awaited)
{
    // As for work on the pool: the reply has what is left of the request's time.
    m_waitingForWork = true;
    watchUntilRequestDeadline();
    awaited(this, [this](const HTTPResponse& response) {
        m_waitingForWork = false;
        if (!m_answered)
            answer(response);
    });
}

void APIConnection::answer(const HTTPResponse& response)
{
    m_answered = true;
    // A reply to a request in time may take what is left of the request's time
    // to be sent; the watchdog's own 408 is sent without one.
    if (m_watchdog.isActive())
        watchUntilRequestDeadline();
    m_buffer.clear();
    m_socket->write(response.wireData());
    m_socket->disconnectFromHost();
    endIfGone();
}

#include "moc_api_connection.cpp"
