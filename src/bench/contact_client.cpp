/*
 * Turns a message into a JSON POST and whatever comes back into success or one ContactError.
 * send() builds the body, address and headers and hands them to the transport. With no HTTP
 * answer, contactReach() picks the kind of failure and the status stays 0; with an answer,
 * contactFailure() decides from its status and body.
 */
#include "bench/contact_client.h"

#include "account/backend_config.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

#include <QJsonObject>

namespace {

// The class of a failure to get any answer, so the report says it in its own
// words rather than the network layer's.
ContactError::Kind contactReach(TransportError::Kind kind)
{
    switch (kind) {
    case TransportError::Kind::offline:
        return ContactError::Kind::offline;
    case TransportError::Kind::closed:
    case TransportError::Kind::timedOut:
        return ContactError::Kind::noAnswer;
    case TransportError::Kind::refused:
        return ContactError::Kind::refused;
    case TransportError::Kind::certificateRefused:
    case TransportError::Kind::badServerResponse:
    case TransportError::Kind::tooLarge:
    case TransportError::Kind::redirectRefused:
    case TransportError::Kind::failed:
        return ContactError::Kind::transport;
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new kind. This line answers only for a value outside the list.
    return ContactError::Kind::transport;
}

// The answer's status mapped to the account client's failures; none for success.
std::optional<ContactError> contactFailure(int status, const QByteArray& body)
{
    // The body of a success is not read, so an empty 204 counts as much as a 200.
    if (status >= 200 && status <= 299)
        return std::nullopt;
    // A body that is no JSON object becomes an empty one. The status still decides the kind and
    // only the text is lost: a 502 with an HTML page gives `rejected`, 502 and no detail.
    const QJsonObject object = JsonReader::object(body).value_or(QJsonObject());
    if (status == 429)
        return ContactError{ContactError::Kind::rateLimited, status, std::nullopt};
    if (status == 401) {
        const QJsonValue code = object.value(QStringLiteral("code"));
        const bool needsCode = code.isString() && code.toString() == QStringLiteral("mfa_required");
        return ContactError{needsCode ? ContactError::Kind::needsCode : ContactError::Kind::rejectedToken, status,
                            std::nullopt};
    }
    // A missing key reads as undefined, so an absent "error" and one that is not a string both
    // leave the detail unset.
    const QJsonValue error = object.value(QStringLiteral("error"));
    return ContactError{ContactError::Kind::rejected, status,
                        error.isString() ? std::optional(error.toString()) : std::nullopt};
}

} // namespace

ContactClient::ContactClient(QUrl baseAddress, HTTPTransport& transport, QObject* parent)
    : QObject(parent), m_baseAddress(std::move(baseAddress)), m_transport(transport)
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
    // Works on a copy and changes only its path: "/app" and "/app/" both give "/app/api/contact",
    // and an empty path gives "/api/contact". A query in the base address stays.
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
        // Here `done` runs before send() returns, so a caller must have its own state ready before
        // it calls.
        done(std::unexpected(ContactError{ContactError::Kind::transport, 0, body.error().message()}));
        return;
    }

    HTTPTransport::Request request{
        .url = contactAddress(),
        .method = "POST",
        .headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
        .body = *body,
        .timeout = timeout,
    };
    // The session's token goes only where the account's own addresses may
    // take it; a plain http site elsewhere gets the message unsigned.
    if (!message.sender && bearerToken && BackendConfig::takesTokens(request.url))
        request.headers.append({"Authorization", "Bearer " + bearerToken->toUtf8()});
    // Each failure branch returns after calling `done`, which keeps it to one call for an answer.
    m_transport.send(request, this, [done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> answer) {
        if (!answer) {
            done(std::unexpected(ContactError{contactReach(answer.error().kind), 0, answer.error().message()}));
            return;
        }
        if (const auto failure = contactFailure(answer->status, answer->body)) {
            done(std::unexpected(*failure));
            return;
        }
        // An empty `expected<void, ContactError>` holds a value, which means success.
        done({});
    });
}

#include "moc_contact_client.cpp"
