#pragma once

#include "platform/transport_error.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <utility>

// The one way the app sends web requests. The client
// builds every header and judges the status itself: every HTTP status comes
// back as an answer, 4xx and 5xx included; only a request that got no HTTP
// answer fails. Certificates are always verified, and a refused certificate
// fails the request. Redirects are followed unless they lead from https to
// http; the caller's credentials (Authorization, apikey, cookies) follow
// only to the same scheme, host and port, and a redirect that would re-send
// a body to another origin fails the request. Nothing is retried.
class HTTPTransport : public QObject {
    Q_OBJECT

public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Request {
        QUrl url;
        QByteArray method = "GET";
        QList<Header> headers;
        QByteArray body;
        // How long the transfer may stall before it fails as timed out.
        std::chrono::milliseconds timeout = std::chrono::seconds(60);
        // The most body bytes the caller takes; a longer body, or a longer
        // declared length, fails the request as too large as soon as it
        // shows, so a hostile server cannot fill the memory. None takes any
        // size.
        std::optional<qint64> bodyLimit;
    };

    struct Response {
        int status = 0;
        // Header names as the server wrote them; look them up with `header`.
        QList<Header> headers;
        QByteArray body;

        // The first header of that name, compared ignoring case; empty when none.
        QByteArray header(QByteArrayView name) const;
    };

    using Done = std::function<void(std::expected<Response, TransportError>)>;

    explicit HTTPTransport(QObject* parent = nullptr);

    // Sends the request. `done` is called exactly once on this object's thread
    // while `context` lives; destroying `context` first aborts the request and
    // `done` is not called.
    void send(const Request& request, const QObject* context, Done done);

private:
    // The request a redirect answer leads to; none when the answer is no
    // redirect; a failure when it may not be followed.
    static std::expected<std::optional<Request>, TransportError> redirection(const Request& request, int status,
                                                                             const QByteArray& location);
    // Where a request is in its redirects: how many it followed, and whether
    // one left the origin, after which no cookie goes with it.
    struct Hop {
        int redirects = 0;
        bool crossOrigin = false;
    };
    void sendHop(const Request& request, const QObject* context, Done done, Hop hop);

    QNetworkAccessManager m_network;
};
