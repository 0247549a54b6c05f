/*
 * Turns two form posts to a forge into typed outcomes of a device sign-in. Both requests go
 * through one posting routine, which sorts the answer by HTTP status and hands on a JSON object; a
 * payload reader then checks the types of its fields, and the caller maps them to a result or a
 * failure. The request for a code comes first, because its device code and interval are what the
 * polls need. Nothing is remembered between polls, so the caller waits, watches the expiry and
 * passes the current interval back in.
 */
#include "forge/device_flow.h"

#include "forge/client_error.h"
#include "platform/http_transport.h"
#include "platform/log.h"
#include "platform/json_reader.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// An answer that is not the record asked for; what was wrong goes to the log.
DeviceFlow::DecodingError loggedDecodingError(const QString& reason)
{
    qCWarning(lcGithub).noquote() << "A device-flow answer could not be read:" << reason;
    return DeviceFlow::DecodingError{reason};
}

// The wire records' fields. Every key may be missing; one that is present with
// the wrong type makes the answer unreadable.
std::expected<std::optional<QString>, DeviceFlow::DecodingError> textField(const QJsonObject& object,
                                                                           const QString& key)
{
    // A missing key reads as undefined, and an explicit null is treated the same way, so both give
    // an empty optional and not an error.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The reason names the key and not its value, so a token of the wrong type does not reach the
    // log through this message.
    if (!value.isString())
        return std::unexpected(loggedDecodingError(QStringLiteral("\"%1\" is not a text").arg(key)));
    return value.toString();
}

std::expected<std::optional<qint64>, DeviceFlow::DecodingError> secondsField(const QJsonObject& object,
                                                                             const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // toInteger() gives 0 for a number with a fraction, so comparing it with the double exposes
    // the fraction: 5.0 equals 5 and passes, while 5.5 is compared with 0 and is refused.
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()))
        return std::unexpected(loggedDecodingError(QStringLiteral("\"%1\" is not a whole number").arg(key)));
    return value.toInteger();
}

// Holds a granted code and a refusal alike, because both arrive as the same kind of JSON object.
// Which of the two it is gets decided later from the fields that are filled.
struct DeviceCodePayload {
    std::optional<QString> deviceCode;
    std::optional<QString> userCode;
    std::optional<QString> verificationURI;
    std::optional<qint64> interval;
    std::optional<qint64> expiresIn;
    std::optional<QString> error;
    std::optional<QString> errorDescription;
};

struct AccessTokenPayload {
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<qint64> interval;
    std::optional<QString> error;
    std::optional<QString> errorDescription;
};

// Stores one field's reading, or its error, and tells whether to go on. Chained with &&, the first
// unreadable field stops the chain, so later fields are neither read nor logged and `error` holds
// that first problem.
template <typename T, typename E> bool take(std::optional<T>& field, std::expected<std::optional<T>, E> read, E& error)
{
    if (!read) {
        error = read.error();
        return false;
    }
    field = *read;
    return true;
}

std::expected<DeviceCodePayload, DeviceFlow::DecodingError> deviceCodePayload(const QJsonObject& object)
{
    DeviceCodePayload payload;
    DeviceFlow::DecodingError error;
    const bool read = take(payload.deviceCode, textField(object, QStringLiteral("device_code")), error) &&
                      take(payload.userCode, textField(object, QStringLiteral("user_code")), error) &&
                      take(payload.verificationURI, textField(object, QStringLiteral("verification_uri")), error) &&
                      take(payload.interval, secondsField(object, QStringLiteral("interval")), error) &&
                      take(payload.expiresIn, secondsField(object, QStringLiteral("expires_in")), error) &&
                      take(payload.error, textField(object, QStringLiteral("error")), error) &&
                      take(payload.errorDescription, textField(object, QStringLiteral("error_description")), error);
    if (!read)
        return std::unexpected(error);
    return payload;
}

std::expected<AccessTokenPayload, DeviceFlow::DecodingError> accessTokenPayload(const QJsonObject& object)
{
    AccessTokenPayload payload;
    DeviceFlow::DecodingError error;
    const bool read = take(payload.accessToken, textField(object, QStringLiteral("access_token")), error) &&
                      take(payload.refreshToken, textField(object, QStringLiteral("refresh_token")), error) &&
                      take(payload.interval, secondsField(object, QStringLiteral("interval")), error) &&
                      take(payload.error, textField(object, QStringLiteral("error")), error) &&
                      take(payload.errorDescription, textField(object, QStringLiteral("error_description")), error);
    if (!read)
        return std::unexpected(error);
    return payload;
}

// The body as the error's description: none when empty or not UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts lazily, so the result has to become a QString here, before hasError()
    // is asked; held as `auto`, the bytes would not have been decoded yet.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// The transport is kept by reference and has to outlive this object.
DeviceFlow::DeviceFlow(HTTPTransport& transport, ForgeApp app) : m_transport(transport), m_app(std::move(app)) {}

QByteArray DeviceFlow::percentEncoded(const QString& value)
{
    QByteArray out;
    // Walks whole code points and not UTF-16 units, so a character outside the basic plane is
    // encoded as one UTF-8 sequence and not as two broken halves.
    for (const char32_t codePoint : value.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&codePoint, 1).toUtf8();
        if (QChar::isLetterOrNumber(codePoint)) {
            out += bytes;
            continue;
        }
        for (const char byte : bytes) {
            out += '%';
            // The cast keeps bytes above 0x7F from turning negative where char is signed, and the
            // padding keeps two digits: a line feed becomes "%0A", and "read:user" becomes
            // "read%3Auser".
            out += QByteArray::number(quint8(byte), 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

QByteArray DeviceFlow::formBody(const QList<std::pair<QString, QString>>& form)
{
    QByteArray body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        // Names are written as they are, so a caller may pass only names that need no encoding,
        // such as "client_id".
        body += name.toUtf8() + '=' + percentEncoded(value);
    }
    return body;
}

void DeviceFlow::post(const QUrl& url, const QList<std::pair<QString, QString>>& form, const QObject* context,
                      Done<QJsonObject> done) const
{
    HTTPTransport::Request request{
        .url = url,
        .method = "POST",
        .headers = {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}},
        .body = formBody(form),
        .timeout = requestTimeout,
    };
    // Copied so that the reply handler does not capture `this`; the handler then does not depend
    // on this object still existing when the answer comes.
    const Provider provider = m_app.provider;
    m_transport.send(request, context, [provider, done = std::move(done)](auto answer) {
        if (!answer)
            return done(std::unexpected(answer.error()));
        const int status = answer->status;
        const auto record = JsonReader::object(answer->body);
        if (status >= 200 && status <= 299) {
            if (!record)
                return done(
                    std::unexpected(loggedDecodingError(QStringLiteral("the answer is ") + record.error().message())));
            return done(*record);
        }
        // OAuth refusals come as 4xx answers carrying a record.
        if (status >= 400 && status <= 499 && record)
            return done(*record);
        // Reached by a 4xx answer without a JSON object and by every status outside 2xx and 4xx. A
        // 502 with an HTML page becomes the code "http_502" with the page's text as its
        // description.
        done(std::unexpected(
            DeviceFlowError{QStringLiteral("http_") + QString::number(status), utf8Text(answer->body), provider}));
    });
}

void DeviceFlow::requestCode(const QDateTime& now, const QObject* context, Done<Verification> done) const
{
    const QList<std::pair<QString, QString>> form{{QStringLiteral("client_id"), m_app.clientID},
                                                  {QStringLiteral("scope"), m_app.scope}};
    const Provider provider = m_app.provider;
    post(m_app.deviceCodeURL, form, context, [now, provider, done = std::move(done)](auto object) {
        if (!object)
            return done(std::unexpected(object.error()));
        const auto payload = deviceCodePayload(*object);
        if (!payload)
            return done(std::unexpected(payload.error()));
        // Checked before the required fields, since a refusal lacks them and would otherwise be
        // reported as "invalid_response", losing the forge's own code.
        if (payload->error)
            return done(std::unexpected(DeviceFlowError{*payload->error, payload->errorDescription, provider}));
        const QUrl verificationURL(payload->verificationURI.value_or(QString()), QUrl::StrictMode);
        // A relative address such as "login/device" is a valid QUrl, so the scheme is tested
        // separately.
        if (!payload->deviceCode || !payload->userCode || !payload->verificationURI || !verificationURL.isValid() ||
            verificationURL.scheme().isEmpty())
            return done(std::unexpected(DeviceFlowError{QStringLiteral("invalid_response"), std::nullopt, provider}));
        // The lifetime counts from the caller's `now`, not from the arrival of the answer. With
        // `now` at 12:00:00 and no "expires_in", the 900 second default gives 12:15:00.
        const qint64 lifetime = payload->expiresIn.value_or(defaultLifetime.count());
        done(Verification{
            .userCode = *payload->userCode,
            .verificationURL = verificationURL,
            .deviceCode = *payload->deviceCode,
            .interval = payload->interval ? Seconds(*payload->interval) : defaultInterval,
            .expiresAt = now.addSecs(lifetime),
        });
    });
}

void DeviceFlow::poll(const QString& deviceCode, Seconds interval, const QObject* context, Done<PollResult> done) const
{
    const QList<std::pair<QString, QString>> form{
        {QStringLiteral("client_id"), m_app.clientID},
        {QStringLiteral("device_code"), deviceCode},
        {QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")}};
    const Provider provider = m_app.provider;
    post(m_app.accessTokenURL, form, context, [provider, interval, done = std::move(done)](auto object) {
        if (!object)
            return done(std::unexpected(object.error()));
        const auto payload = accessTokenPayload(*object);
        if (!payload)
            return done(std::unexpected(payload.error()));
        // An empty token counts as none, and a usable token wins over an "error" in the same
        // record.
        if (payload->accessToken && !payload->accessToken->isEmpty())
            return done(Granted{*payload->accessToken, payload->refreshToken});
        // Passed without std::unexpected, so this arrives as a poll result and not as a failure;
        // the same holds for unlisted codes at the end.
        if (!payload->error)
            return done(DeviceFlowError{QStringLiteral("invalid_response"), std::nullopt, provider});
        const QString& code = *payload->error;
        if (code == u"authorization_pending")
            return done(Pending{});
        if (code == u"slow_down") {
            // Every "slow_down" adds to the wait for good; a forge that names
            // a longer one is followed.
            const Seconds named = payload->interval ? Seconds(*payload->interval) : Seconds(0);
            // With 5 seconds in use and none named the result is 10; a named 30 gives 30, a named
            // 7 still gives 10. The raise lasts only if the caller passes the new interval to its
            // next poll.
            return done(SlowDown{std::max(interval + slowDownStep, named)});
        }
        if (code == u"expired_token")
            return done(Expired{});
        if (code == u"access_denied")
            return done(Denied{});
        done(DeviceFlowError{code, payload->errorDescription, provider});
    });
}

QString DeviceFlow::message(const Failure& failure, const Defaults& defaults)
{
    // One overload per alternative of Failure, so a new alternative does not compile until it has
    // a text. A decoding error shows a general sentence here, as its reason is already in the log.
    struct Visitor {
        const Defaults& defaults;
        QString operator()(const DeviceFlowError& error) const { return error.message(defaults); }
        QString operator()(const TransportError& error) const { return error.message(); }
        QString operator()(const DecodingError&) const { return ClientError::unreadableAnswer(QStringLiteral("The forge")); }
    };
    return std::visit(Visitor{defaults}, failure);
}
