/*
 * Listens on a loopback port, plain or over TLS, and turns the bytes received into requests for a
 * handler. serve() gathers a connection's bytes until completeRequest() finds a whole request,
 * records it, asks the handler and writes the answer before disconnecting. A target that begins
 * with the take-over path goes to the function given to takeOver() instead. All this runs on
 * socket signals, so the thread must run its events.
 */
#include "support/loopback_http_server.h"

#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The request once all of it has arrived; none while more is due.
std::optional<LoopbackHttpServer::Request> completeRequest(const QByteArray& received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = received.first(headEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    LoopbackHttpServer::Request request{.method = start.value(0), .target = start.value(1), .headers = {}, .body = {}};
    for (const QByteArray& line : lines.sliced(1)) {
        const qsizetype colon = line.indexOf(':');
        // Only the first colon divides name from value, so a value may hold more of them. Names
        // are put in lower case for lookups.
        if (colon > 0)
            request.headers.insert(line.first(colon).trimmed().toLower(), line.sliced(colon + 1).trimmed());
    }
    const qsizetype bodyLength = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": a head ending at 50 with a body of 10 needs 64 bytes.
    if (received.size() < headEnd + 4 + bodyLength)
        return std::nullopt;
    request.body = received.sliced(headEnd + 4, bodyLength);
    return request;
}

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + (status < 400 ? " OK" : " Error") + "\r\n";
}

} // namespace

QHash<QString, QString> LoopbackHttpServer::Request::form() const
{
    QHash<QString, QString> fields;
    for (const QByteArray& piece : body.split('&')) {
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray value = piece.sliced(equals + 1);
        // Plus signs go first, so that an encoded one survives: "a+b%2Bc" becomes "a b+c".
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(piece.first(equals))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

LoopbackHttpServer::Answer LoopbackHttpServer::Answer::json(int status, const QByteArray& body)
{
    return Answer{.status = status, .headers = {{"Content-Type", "application/json; charset=utf-8"}}, .body = body};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::optional<Tls> tls, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_tls(tls.has_value())
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(tls->certificate);
        configuration.setPrivateKey(tls->key);
        // Clients are not asked for a certificate.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    m_server->listen(QHostAddress::LocalHost);
    // No port was asked for, so the system picks a free one. It is kept because serverPort() gives
    // 0 once listening stops.
    m_port = m_server->serverPort();
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QUrl LoopbackHttpServer::baseAddress() const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2/").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port));
}

void LoopbackHttpServer::takeOver(QByteArray path, std::function<void(QTcpSocket*)> take)
{
    m_takeOverPath = std::move(path);
    m_takeOver = std::move(take);
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    ++m_connections;
    socket->setParent(this);
    // Shared with the readyRead handler, so the buffer lasts across calls, one for each
    // connection.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        if (m_takeOver && received->isEmpty()) {
            // Peeking leaves the bytes in the socket, so whoever takes over can read the request
            // from its start. Until the head is complete, nothing is consumed.
            const QByteArray head = socket->peek(socket->bytesAvailable());
            if (!head.contains("\r\n\r\n"))
                return;
            const QByteArray target = head.first(head.indexOf('\n')).split(' ').value(1);
            if (target.startsWith(m_takeOverPath)) {
                disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
                m_takeOver(socket);
                return;
            }
        }
        // Counts a request at its first bytes, even if the rest never arrives.
        if (received->isEmpty() && socket->bytesAvailable() > 0)
            ++m_begun;
        *received += socket->readAll();
        const std::optional<Request> request = completeRequest(*received);
        if (!request)
            return;
        received->clear();
        m_requests.append(*request);
        const std::optional<Answer> answer = m_handler(*request);
        // Without an answer the connection stays open and silent, though the request has been
        // recorded.
        if (!answer)
            return;
        QByteArray bytes = statusLine(answer->status);
        for (const auto& [name, value] : answer->headers)
            bytes += name + ": " + value + "\r\n";
        // A declared length of 0 or more replaces the real one: 20 declared over a body of 10
        // makes the client see the reply cut short.
        const qsizetype length = answer->declaredLength < 0 ? answer->body.size() : answer->declaredLength;
        bytes += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
        bytes += answer->body;
        m_bytesAnswered += bytes.size();
        const auto send = [socket, bytes] {
            socket->write(bytes);
            // Closing waits until the written bytes have gone out.
            socket->disconnectFromHost();
        };
        // The socket is the timer's context, so a client that leaves during the delay cancels the
        // send along with the deleted socket.
        if (answer->delay.count() > 0)
            QTimer::singleShot(answer->delay, socket, send);
        else
            send();
    });
}

#include "moc_loopback_http_server.cpp"
