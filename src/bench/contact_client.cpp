#include "bench/contact_client.h"

#include "account/backend_config.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/json_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The answer's status mapped to the account client's failures; none for success.
// The class of a failure to get any answer, so the report says it in its own
// words rather than the network layer's.
ContactError::Kind contactReach(QNetworkReply::NetworkError error)
{
    using Error = QNetworkReply::NetworkError;
    switch (error) {
    case Error::HostNotFoundError:
    case Error::TemporaryNetworkFailureError:
    case Error::NetworkSessionFailedError:
    case Error::UnknownNetworkError:
    case Error::ProxyNotFoundError:
        return ContactError::Kind::offline;
    case Error::RemoteHostClosedError:
    case Error::ProxyConnectionClosedError:
    // Qt ends a transfer that stalls past its time-out as cancelled.
    case Error::OperationCanceledError:
    case Error::TimeoutError:
    case Error::ProxyTimeoutError:
        return ContactError::Kind::noAnswer;
    case Error::ConnectionRefusedError:
    case Error::ProxyConnectionRefusedError:
        return ContactError::Kind::refused;
    default:
        return ContactError::Kind::transport;
    }
}

std::optional<ContactError> contactFailure(int status, const QByteArray& body)
{
    if (status >= 200 && status <= 299)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (status == 429)
        return ContactError{ContactError::Kind::rateLimited, status, std::nullopt};
    if (status == 401) {
        const QJsonValue code = object.value(QStringLiteral("code"));
        const bool needsCode = code.isString() && code.toString() == QStringLiteral("mfa_required");
        return ContactError{needsCode ? ContactError::Kind::needsCode : ContactError::Kind::rejectedToken, status,
                            std::nullopt};
    }
    const QJsonValue error = object.value(QStringLiteral("error"));
    return ContactError{ContactError::Kind::rejected, status,
                        error.isString() ? std::optional(error.toString()) : std::nullopt};
}

} // namespace

ContactClient::ContactClient(QUrl baseAddress, QObject* parent)
    : QObject(parent), m_baseAddress(std::move(baseAddress)), m_network(this)
{}

QUrl ContactClient::configuredBase(const Defaults& defaults)
{
    const QUrl fallback(DefaultsKeys::accountSiteURLAbsent.toString());
    const std::optional<QString> stored = defaults.stringValue(DefaultsKeys::accountSiteURL);
    if (!stored)
        return fallback;
    const QUrl url(*stored, QUrl::StrictMode);
    const bool web = url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http");
    return url.isValid() && web && !url.host().isEmpty() ? url : fallback;
}

QUrl ContactClient::contactAddress() const
{
    QUrl url = m_baseAddress;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("api/contact"));
    return url;
}

void ContactClient::send(const Message& message, const std::optional<QString>& bearerToken, Done done)
{
    QJsonObject object{{QStringLiteral("topic"), message.topic},
                       {QStringLiteral("message"), message.message},
                       {QStringLiteral("path"), message.path}};
    if (message.sender) {
        object.insert(QStringLiteral("name"), message.sender->name);
        object.insert(QStringLiteral("email"), message.sender->email);
    }
    const auto body = JsonWriter::write(object, {.slashes = JsonWriter::Slashes::Plain});
    if (!body) {
        done(std::unexpected(ContactError{ContactError::Kind::transport, 0, body.error().message()}));
        return;
    }

    QNetworkRequest request(contactAddress());
    request.setTransferTimeout(timeoutMilliseconds);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    // The session's token goes only where the account's own addresses may
    // take it; a plain http site elsewhere gets the message unsigned.
    if (!message.sender && bearerToken && BackendConfig::takesTokens(request.url()))
        request.setRawHeader("Authorization", "Bearer " + bearerToken->toUtf8());
    QNetworkReply* reply = m_network.post(request, *body);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            done(std::unexpected(ContactError{contactReach(reply->error()), 0, reply->errorString()}));
            return;
        }
        if (const auto failure = contactFailure(status.toInt(), reply->readAll())) {
            done(std::unexpected(*failure));
            return;
        }
        done({});
    });
}
