#include "support/account/account_stand_in.h"

#include <QJsonDocument>

namespace {

using WebAnswer = LoopbackHttpServer::Answer;

WebAnswer webRefusal(int status, const QString& error)
{
    return WebAnswer::json(status, QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact));
}

} // namespace

void AccountStandIn::refuseNextBriefing(int status, std::optional<QString> code)
{
    // One refusal is held at a time, so a second call before a request replaces the first. Without
    // a code, the body sent is an empty object.
    m_briefingRefusal = std::pair(status, std::move(code));
}

LoopbackHttpServer::Answer AccountStandIn::webApi(const LoopbackHttpServer::Request& request, const QByteArray& path)
{
    const auto claims = bearer(request, Service::webApi);
    if (!claims)
        return claims.error();
    const QByteArray userID = claims->value(QStringLiteral("sub")).toString().toLatin1();
    // The web API wants the second factor wherever the account has one.
    const auto factors = m_database->value(
        "select count(*)::text from auth.factors where user_id = $1 and status = 'verified'", {userID});
    // An aal1 token whose user has one verified and one unverified factor counts 1 and gets the
    // 401; with only the unverified one it counts 0 and passes.
    if (claims->value(QStringLiteral("aal")).toString() != QStringLiteral("aal2") && factors && *factors &&
        **factors != "0")
        return WebAnswer::json(401, R"({"code":"mfa_required","error":"Enter your authenticator code first."})");
    if (path == "upgrade-briefing" && request.method == "POST")
        return briefing(request, userID);
    return webRefusal(404, QStringLiteral("not_found"));
}

LoopbackHttpServer::Answer AccountStandIn::briefing(const LoopbackHttpServer::Request& request,
                                                    const QByteArray& userID)
{
    if (m_briefingRefusal) {
        // The exchange clears the refusal as it is taken, so it applies to one request. The body
        // is not read yet, so a malformed request uses it up too.
        const auto [status, code] = *std::exchange(m_briefingRefusal, std::nullopt);
        return code ? webRefusal(status, *code) : WebAnswer::json(status, "{}");
    }
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // A body that is not a JSON object parses to an empty one and fails here at the first key.
    // Empty strings pass.
    for (const char* key : {"registry", "name", "from", "to"})
        if (!body.value(QLatin1StringView(key)).isString())
            return webRefusal(400, QStringLiteral("bad_request"));
    const QString registry = body.value(QStringLiteral("registry")).toString();
    if (registry != QStringLiteral("npm") && registry != QStringLiteral("pypi"))
        return webRefusal(400, QStringLiteral("unsupported_registry"));
    // The service writes the target release's briefing into the account; one
    // written before stays as it is.
    const QString name = body.value(QStringLiteral("name")).toString();
    const QString version = body.value(QStringLiteral("to")).toString();
    (void)insertRows(userID, "tavrin_briefings",
                     QJsonArray{QJsonObject{
                         {QStringLiteral("registry"), registry},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("version"), version},
                         {QStringLiteral("source_kind"), QStringLiteral("github_release")},
                         {QStringLiteral("source_url"), QStringLiteral("https://example.com/%1/releases/%2").arg(name, version)},
                         {QStringLiteral("summary"),
                          QJsonObject{{QStringLiteral("notable"),
                                       QJsonArray{QJsonObject{{QStringLiteral("title"),
                                                               QStringLiteral("Release %1").arg(version)}}}}}}}});
    return WebAnswer::json(200, R"({"ok":true})");
}
