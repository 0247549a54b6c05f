#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 for the stand-ins of outside web services:
// it reads each request whole (head and Content-Length body), records it, and
// writes the answer its handler gives, then closes the connection. With a
// certificate and key it speaks TLS instead of plain HTTP.
class LoopbackHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        // The request target: path and query as sent.
        QByteArray target;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;

        QByteArray path() const { return target.split('?').front(); }
        // The fields of a form-encoded body, each value percent-decoded.
        QHash<QString, QString> form() const;
    };

    struct Answer {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // A Content-Length above the body's size makes a reply that stops
        // mid-body when the connection closes; -1 sends the body's own.
        qsizetype declaredLength = -1;
        // How long the server takes to answer once the request is in, as a
        // slow service does; the server goes on serving others meanwhile.
        std::chrono::milliseconds delay{0};

        static Answer json(int status, const QByteArray& body);
    };

    // Gives the answer to a request, or none to leave the request unanswered
    // (the connection stays open, as a server that stalls).
    using Handler = std::function<std::optional<Answer>(const Request&)>;

    struct Tls {
        QSslCertificate certificate;
        QSslKey key;
    };

    explicit LoopbackHttpServer(Handler handler, std::optional<Tls> tls = std::nullopt, QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>/", or "https://..." with TLS; the same after
    // `close`.
    QUrl baseAddress() const;
    // Hands every connection whose first request's path starts with `path`
    // to `take` before anything of it is read, as a websocket server wants
    // its upgrade request.
    void takeOver(QByteArray path, std::function<void(QTcpSocket*)> take);
    // Stops listening, so the next request finds nothing at the address.
    void close() { m_server->close(); }
    // Listens again at the same address after `close`; false when the port
    // was taken meanwhile.
    bool reopen() { return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, m_port); }
    const QList<Request>& requests() const { return m_requests; }
    // Connections accepted, whether or not a request came over them.
    int connections() const { return m_connections; }
    // The bytes of every answer written, heads included.
    qint64 bytesAnswered() const { return m_bytesAnswered; }
    // Requests whose first bytes were read, whole or not yet: a large body
    // is read over many turns of the event loop before it is a request.
    int requestsBegun() const { return m_begun; }

private:
    void serve(QTcpSocket* socket);

    Handler m_handler;
    QByteArray m_takeOverPath;
    std::function<void(QTcpSocket*)> m_takeOver;
    bool m_tls = false;
    std::unique_ptr<QTcpServer> m_server;
    quint16 m_port = 0;
    QList<Request> m_requests;
    int m_connections = 0;
    qint64 m_bytesAnswered = 0;
    int m_begun = 0;
};
