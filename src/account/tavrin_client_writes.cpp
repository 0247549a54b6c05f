#include "account/tavrin_client.h"

#include <QJsonDocument>

namespace {

// The account's id as the tables' "user_id" takes it.
QString userText(const QUuid& userID)
{
    return userID.toString(QUuid::WithoutBraces).toUpper();
}

// The "error" text of a JSON object body; none for any other body.
std::optional<QString> errorMember(const QByteArray& body)
{
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error"));
    return error.isString() ? std::optional(error.toString()) : std::nullopt;
}

// Whether a 401 of the web API says the sign-in lacks its second factor.
bool asksForCode(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue code = document.object().value(QStringLiteral("code"));
    return document.isObject() && code.isString() && code.toString() == QStringLiteral("mfa_required");
}

// A refusal, met on the way to a token or from the web API, is the
// briefing's refusal; every other failure stays as it came.
TavrinClient::BriefingFailure briefingFailure(const SupabaseError& error)
{
    if (error.kind == SupabaseError::Kind::rejected)
        return BriefingRefusal{.status = error.status, .code = error.message};
    return error;
}

constexpr std::chrono::seconds briefingTimeout{150};

} // namespace

void TavrinClient::addPackage(const QString& name, const QString& registry, const QUuid& userID,
                              const QObject* context, Done<void> done) const
{
    writeRows("POST", QStringLiteral("tavrin_packages"), std::nullopt,
              QJsonObject{{QStringLiteral("name"), name},
                          {QStringLiteral("package_name"), name},
                          {QStringLiteral("registry"), registry},
                          {QStringLiteral("user_id"), userText(userID)}},
              context, std::move(done));
}

void TavrinClient::addService(const QString& platformID, const QUuid& userID, const QObject* context,
                              Done<void> done) const
{
    writeRows("POST", QStringLiteral("tavrin_services"), std::nullopt,
              QJsonObject{{QStringLiteral("service_id"), platformID}, {QStringLiteral("user_id"), userText(userID)}},
              context, std::move(done));
}

void TavrinClient::requestBriefing(const QString& registry, const QString& name, const QString& from,
                                   const QString& to, const QObject* context,
                                   std::function<void(std::expected<void, BriefingFailure>)> done) const
{
    const std::optional<QUrl> url =
        BackendConfig::address(m_auth->config().siteURL, QStringLiteral("api/upgrade-briefing"));
    if (!url)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("registry"), registry},
                                                      {QStringLiteral("name"), name},
                                                      {QStringLiteral("from"), from},
                                                      {QStringLiteral("to"), to}})
                                .toJson(QJsonDocument::Compact);
    const QPointer<const QObject> guard(context);
    SupabaseAuth* auth = m_auth;
    HTTPTransport* transport = m_transport;
    auth->bearerToken(context, [auth, transport, url, body, guard,
                                done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(briefingFailure(token.error())));
        if (!guard)
            return;
        const HTTPTransport::Request request{.url = *url,
                                             .method = "POST",
                                             .headers = {{"Authorization", "Bearer " + token->toUtf8()},
                                                         {"Content-Type", "application/json"},
                                                         {"Accept", "application/json"}},
                                             .body = body,
                                             .timeout = briefingTimeout};
        transport->send(request, guard,
                        [auth, done](std::expected<HTTPTransport::Response, TransportError> reply) {
                            if (!reply)
                                return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::transport,
                                                                          .transport = reply.error()}));
                            if (reply->status >= 200 && reply->status <= 299)
                                return done({});
                            if (reply->status != 401)
                                return done(std::unexpected(
                                    BriefingRefusal{.status = reply->status, .code = errorMember(reply->body)}));
                            // A refused sign-in is no refusal of the briefing.
                            if (!asksForCode(reply->body))
                                return done(std::unexpected(
                                    SupabaseError::rejection(reply->status, errorMember(reply->body))));
                            if (auth->phase().kind == SupabaseAuth::Phase::Kind::signedIn)
                                auth->setPhase({.kind = SupabaseAuth::Phase::Kind::needsCode,
                                                .email = auth->phase().email,
                                                .message = {}});
                            done(std::unexpected(SupabaseError::of(SupabaseError::Kind::needsCode)));
                        });
    });
}
