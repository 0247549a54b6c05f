#include "platform/http_transport.h"

#include "platform/log.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// The network layer's words go to the log; the user reads the error's own.
TransportError noAnswer(const QNetworkReply& reply, TransportError::Kind kind)
{
    qCWarning(lcNetwork).noquote() << reply.url().host() << "gave no answer:" << reply.errorString();
    return TransportError{kind, reply.errorString()};
}

TransportError::Kind transportKind(QNetworkReply::NetworkError error)
{
    using Error = QNetworkReply::NetworkError;
    const auto among = [error](std::initializer_list<Error> errors) {
        return std::find(errors.begin(), errors.end(), error) != errors.end();
    };
    if (among({Error::HostNotFoundError, Error::TemporaryNetworkFailureError, Error::NetworkSessionFailedError,
               Error::ProxyNotFoundError}))
        return TransportError::Kind::offline;
    if (among({Error::ConnectionRefusedError, Error::ProxyConnectionRefusedError}))
        return TransportError::Kind::refused;
    if (error == Error::RemoteHostClosedError)
        return TransportError::Kind::closed;
    // Qt ends a transfer that stalls past its time-out as cancelled; a request
    // cancelled with its context never reaches this point.
    if (among({Error::TimeoutError, Error::ProxyTimeoutError, Error::OperationCanceledError}))
        return TransportError::Kind::timedOut;
    if (error == Error::SslHandshakeFailedError)
        return TransportError::Kind::certificateRefused;
    return TransportError::Kind::failed;
}

} // namespace

QByteArray HTTPTransport::Response::header(QByteArrayView name) const
{
    for (const Header& header : headers) {
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

HTTPTransport::HTTPTransport(QObject* parent) : QObject(parent), m_network(this)
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void HTTPTransport::send(const Request& request, const QObject* context, Done done)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    for (const Header& header : request.headers)
        networkRequest.setRawHeader(header.first, header.second);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    networkRequest.setSslConfiguration(tls);

    QNetworkReply* reply = m_network.sendCustomRequest(networkRequest, request.method, request.body);
    auto tooLarge = std::make_shared<bool>(false);
    if (request.bodyLimit) {
        // A declared length past the limit is refused with the first bytes,
        // before the body is waited for.
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [reply, tooLarge, limit = *request.bodyLimit](qint64 received, qint64 declared) {
                    if ((received <= limit && declared <= limit) || *tooLarge)
                        return;
                    *tooLarge = true;
                    reply->abort();
                });
    }
    // Aborting emits `finished` at once, while the context is still being
    // destroyed; it must not reach `done`.
    connect(context, &QObject::destroyed, reply, [reply] {
        disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    });
    connect(reply, &QNetworkReply::finished, context, [reply, tooLarge, method = request.method, done = std::move(done)] {
        reply->deleteLater();
        if (*tooLarge)
            return done(std::unexpected(TransportError{TransportError::Kind::tooLarge, {}}));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // An HTTP answer with an error status is still an answer; Qt reports
        // those as content or protocol errors beside the status.
        if (!status.isValid()) {
            if (error == QNetworkReply::NoError || error == QNetworkReply::ProtocolUnknownError)
                return done(std::unexpected(TransportError{TransportError::Kind::badServerResponse, {}}));
            return done(std::unexpected(noAnswer(*reply, transportKind(error))));
        }
        // A connection lost after the status line (closed mid-body, timed
        // out) leaves a partial body, which must not pass for the whole one.
        if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
            return done(std::unexpected(noAnswer(*reply, transportKind(error))));
        Response response;
        response.status = status.toInt();
        for (const QNetworkReply::RawHeaderPair& pair : reply->rawHeaderPairs())
            response.headers.append({pair.first, pair.second});
        response.body = reply->readAll();
        // Qt has handed over a body cut short by a closed connection without
        // an error (seen on a loaded machine); a body shorter than the length
        // its headers declare is that. A compressed body is decoded, so its
        // length says nothing, and HEAD, 204 and 304 answers declare a body
        // they never send.
        bool lengthRead = false;
        const qint64 declared = response.header("Content-Length").toLongLong(&lengthRead);
        const bool bodyFollows = method != "HEAD" && response.status != 204 && response.status != 304;
        if (bodyFollows && lengthRead && response.header("Content-Encoding").isEmpty() &&
            response.body.size() < declared)
            return done(std::unexpected(TransportError{TransportError::Kind::closed, {}}));
        done(std::move(response));
    });
}
