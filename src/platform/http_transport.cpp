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

// Headers that carry the caller's credentials; they go only to the origin the
// request was made for.
bool carriesCredentials(QByteArrayView name)
{
    for (const QByteArrayView credential : {"Authorization", "apikey", "Cookie", "Proxy-Authorization"})
        if (name.compare(credential, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

// Redirects followed before the request fails, as browsers count them.
constexpr int httpRedirectLimit = 20;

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
    // Redirects are followed here, not by Qt, which would carry every header
    // (a bearer token too) to whatever host a server names.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

std::expected<std::optional<HTTPTransport::Request>, TransportError>
HTTPTransport::redirection(const Request& request, int status, const QByteArray& location)
{
    if ((status != 301 && status != 302 && status != 303 && status != 307 && status != 308) || location.isEmpty())
        return std::nullopt;
    const auto refused = [](const char* why) {
        return std::unexpected(TransportError{TransportError::Kind::redirectRefused, QString::fromLatin1(why)});
    };
    const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || (target.scheme() != u"https" && target.scheme() != u"http"))
        return refused("A redirect led nowhere.");
    if (request.url.scheme() == u"https" && target.scheme() != u"https")
        return refused("A redirect led from https to http, and was not followed.");
    Request next = request;
    next.url = target;
    // As browsers do: a See Other, and a POST moved, are fetched with GET.
    if ((status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST")) {
        next.method = "GET";
        next.body.clear();
        next.headers.removeIf([](const Header& header) {
            return QByteArrayView(header.first).compare("Content-Type", Qt::CaseInsensitive) == 0;
        });
    }
    if (!sameOrigin(request.url, target)) {
        // A body holds what headers would (a refresh token, a password, a
        // grant), and no header rule can take it out; stripping it would
        // send another request than the caller's.
        if (!next.body.isEmpty())
            return refused("A redirect would have re-sent the request's body to another site, and was not followed.");
        next.headers.removeIf([](const Header& header) { return carriesCredentials(header.first); });
    }
    return next;
}

void HTTPTransport::send(const Request& request, const QObject* context, Done done)
{
    sendHop(request, context, std::move(done), {});
}

void HTTPTransport::sendHop(const Request& request, const QObject* context, Done done, Hop hop)
{
    QNetworkRequest networkRequest(request.url);
    if (hop.crossOrigin)
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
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
    connect(reply, &QNetworkReply::finished, context, [this, reply, tooLarge, request, context, hop,
                                                        done = std::move(done)] {
        const QByteArray& method = request.method;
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
        const auto next = redirection(request, status.toInt(), reply->rawHeader("Location"));
        if (!next)
            return done(std::unexpected(next.error()));
        if (*next) {
            if (hop.redirects >= httpRedirectLimit)
                return done(std::unexpected(
                    TransportError{TransportError::Kind::failed, QStringLiteral("Too many redirects.")}));
            return sendHop(**next, context, done,
                           {hop.redirects + 1, hop.crossOrigin || !sameOrigin(request.url, (*next)->url)});
        }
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

#include "moc_http_transport.cpp"
