/*
 * Dispatches one account request to the handler for its path and method and turns the outcome into
 * a JSON reply. Contact messages are taken before the sign-in check; the other routes need claims
 * and, where the user has a verified factor, a session at aal2. Registering a forge account
 * records the token and inserts a row, and the GitLab token kept there is what a later
 * "gitlab/token" request gets back. Listings, scans and a pending briefing refusal are set from
 * outside beforehand and read here.
 */
#include "support/account/web_api_routes.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

using Answer = LoopbackHttpServer::Answer;

Answer webError(int status, const QString& message)
{
    return Answer::json(status, QJsonDocument(QJsonObject{{u"error"_s, message}}).toJson(QJsonDocument::Compact));
}

Answer ok()
{
    return Answer::json(200, R"({"ok":true})");
}

} // namespace

// A session at aal2 is settled without a query. Otherwise the count arrives as text, hence the
// comparison with "0"; the two tests before it guard the dereferences, as the query may fail or
// yield no value.
bool WebApiRoutes::owesSecondFactor(const QJsonObject& claims)
{
    if (claims.value(u"aal"_s).toString() == u"aal2"_s)
        return false;
    const auto factors = m_database->value("select count(*) from auth.factors where user_id = $1 and status = 'verified'",
                                           {claims.value(u"sub"_s).toString().toLatin1()});
    return factors && *factors && **factors != "0";
}

WebApiRoutes::Answer WebApiRoutes::answer(const Request& request, const QByteArray& path, const QJsonObject& claims)
{
    // A body that is not a JSON object becomes an empty one, so handlers see its fields as missing
    // and answer 400.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Has to stay above the claims check, because a sender without a session may write too. A
    // session still at its first factor also gets through here.
    if (path == "contact" && request.method == "POST")
        return contact(body, !claims.isEmpty());
    if (claims.isEmpty())
        return webError(401, u"Unauthorized"_s);
    if (owesSecondFactor(claims))
        return Answer::json(401, R"({"code":"mfa_required","error":"Enter your authenticator code"})");
    const QByteArray userID = claims.value(u"sub"_s).toString().toLatin1();
    const QByteArray method = request.method;
    // Any other prefix gives nullopt, which makes the listing route below fail to match and the
    // request end in the final 404.
    const auto forgeOf = [&](const QByteArray& prefix) {
        return prefix == "github" ? std::optional(Forge::github) : prefix == "gitlab" ? std::optional(Forge::gitlab) : std::nullopt;
    };
    const QByteArrayList parts = path.split('/');
    if (method == "POST" && path == "auth/github/register")
        return registerGitHub(userID, body);
    if (method == "POST" && path == "auth/gitlab/register")
        return registerGitLab(userID, body);
    if (method == "POST" && path == "github/revoke-token") {
        m_tokens.append(body.value(u"token"_s).toString());
        return ok();
    }
    if (method == "GET" && path == "gitlab/token") {
        // Tokens are kept per user, so one user's registration does not show up for another.
        if (!m_gitLabTokens.contains(userID))
            return webError(404, u"No GitLab account is linked"_s);
        return Answer::json(200, QJsonDocument(QJsonObject{{u"access_token"_s, m_gitLabTokens.value(userID)}})
                                     .toJson(QJsonDocument::Compact));
    }
    if (method == "POST" && path == "projects/delete")
        return deleteProject(userID, body);
    if (method == "POST" && path == "upgrade-briefing")
        return briefing(userID, body);
    if (method == "POST" && path == "account/delete") {
        (void)m_database->value("delete from auth.users where id = $1", {userID});
        return ok();
    }
    if (method == "GET" && parts.size() == 2 && forgeOf(parts[0]) && (parts[1] == "repos" || parts[1] == "scan")) {
        // Both maps have one type, so this refers to the member itself and the iterator below can
        // be compared with its cend().
        const auto& answers = parts[1] == "repos" ? m_listings : m_scans;
        const auto found = answers.constFind(*forgeOf(parts[0]));
        // A listing's refusal is itself an empty listing with its reason.
        if (found == answers.cend() && parts[1] == "repos")
            return Answer::json(404, R"({"repos":[],"error":"No account of that forge is linked"})");
        if (found == answers.cend())
            return webError(404, u"No account of that forge is linked"_s);
        return Answer::json(200, QJsonDocument(*found).toJson(QJsonDocument::Compact));
    }
    return webError(404, u"Not found"_s);
}

// The account name comes from the token's last four characters: a token ending in "7f3a" gives
// "octo-7f3a", and another token with that ending names the same account.
WebApiRoutes::Answer WebApiRoutes::registerGitHub(const QByteArray& userID, const QJsonObject& body)
{
    const QString token = body.value(u"github_token"_s).toString();
    if (token.isEmpty())
        return webError(400, u"github_token is required"_s);
    // Recorded before the insert, so the token is listed even when the database refuses the row.
    m_tokens.append(token);
    // A login handed over again stays one linked account, as at the service.
    const auto added = m_database->valueAsUser(
        userID,
        "insert into tavrbench.tavrin_github_accounts (username, account_type) select $1::text, 'User' "
        "where not exists (select 1 from tavrbench.tavrin_github_accounts where username = $1::text) returning id",
        {"octo-" + token.right(4).toUtf8()});
    // 23505 is PostgreSQL's unique violation, answered as a conflict. An insert that selects no
    // row because the name is present is no error and goes on to the 200 reply.
    if (!added)
        return webError(added.error().code == "23505" ? 409 : 500, added.error().message);
    QJsonObject reply{{u"installations"_s, m_githubApp.first}};
    if (m_githubApp.second)
        reply.insert(u"slug"_s, *m_githubApp.second);
    return Answer::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

WebApiRoutes::Answer WebApiRoutes::registerGitLab(const QByteArray& userID, const QJsonObject& body)
{
    const QString token = body.value(u"access_token"_s).toString();
    if (token.isEmpty())
        return webError(400, u"access_token is required"_s);
    m_tokens.append(token);
    if (body.contains(u"refresh_token"_s))
        m_tokens.append(body.value(u"refresh_token"_s).toString());
    const auto added = m_database->valueAsUser(
        userID, "insert into tavrbench.tavrin_gitlab_accounts (username) values ('tanuki') returning id");
    if (!added)
        return webError(500, added.error().message);
    // Kept once the row is in; registering again replaces the user's earlier token.
    m_gitLabTokens.insert(userID, token);
    return ok();
}

WebApiRoutes::Answer WebApiRoutes::contact(const QJsonObject& body, bool signedIn)
{
    // The first field that is missing or not a string is the one named in the reply; an empty
    // string passes.
    for (const char* key : {"topic", "message", "path"})
        if (!body.value(QLatin1StringView(key)).isString())
            return webError(400, QLatin1StringView(key) + u" is required"_s);
    if (!signedIn && (!body.value(u"name"_s).isString() || !body.value(u"email"_s).isString()))
        return webError(401, u"Sign in or say who you are"_s);
    // Checked after the fields, so refused messages do not use up the allowance. The count runs
    // over this object's lifetime: the fourth valid message gets 429.
    if (m_messages.size() >= 3)
        return webError(429, u"Too many messages"_s);
    m_messages.append(body);
    return ok();
}

WebApiRoutes::Answer WebApiRoutes::deleteProject(const QByteArray& userID, const QJsonObject& body)
{
    const auto removed = m_database->valueAsUser(
        userID, "delete from tavrbench.tavrin_projects where name = $1 returning id",
        {body.value(u"name"_s).toString().toUtf8()});
    if (!removed)
        return webError(500, removed.error().message);
    // The statement succeeded but returned no id, meaning no row matched the name; that is told
    // apart from the database error above.
    if (!*removed)
        return webError(404, u"No such project"_s);
    return ok();
}

WebApiRoutes::Answer WebApiRoutes::briefing(const QByteArray& userID, const QJsonObject& body)
{
    if (m_briefingRefusal) {
        // The exchange clears the refusal as it is read, so it applies to one request. It comes
        // before the body checks and therefore hits a malformed request as well.
        const auto [status, code] = *std::exchange(m_briefingRefusal, std::nullopt);
        return code ? webError(status, *code) : Answer::json(status, "{}");
    }
    // "from" is required here but does not enter the stored row, which is built from the other
    // three.
    for (const QString& key : {u"registry"_s, u"name"_s, u"from"_s, u"to"_s})
        if (!body.value(key).isString())
            return webError(400, u"bad_request"_s);
    const QString registry = body.value(u"registry"_s).toString();
    if (registry != u"npm"_s && registry != u"pypi"_s)
        return webError(400, u"unsupported_registry"_s);
    // The service writes the target release's briefing into the account; one
    // written before stays as it is.
    const QString name = body.value(u"name"_s).toString();
    const QString version = body.value(u"to"_s).toString();
    const QJsonObject summary{{u"notable"_s, QJsonArray{QJsonObject{{u"title"_s, u"Release %1"_s.arg(version)}}}}};
    const auto written = m_database->valueAsUser(
        userID,
        "insert into tavrbench.tavrin_briefings (registry, name, version, source_kind, source_url, summary) "
        "values ($1, $2, $3, 'github_release', $4, $5::jsonb) on conflict do nothing returning id",
        {registry.toUtf8(), name.toUtf8(), version.toUtf8(),
         u"https://example.com/%1/releases/%2"_s.arg(name, version).toUtf8(),
         QJsonDocument(summary).toJson(QJsonDocument::Compact)});
    // A conflict with an existing row returns no id yet is no error, so asking for the same
    // briefing twice answers 200 both times.
    if (!written)
        return webError(500, written.error().message);
    return Answer::json(200, R"({"ok":true})");
}
