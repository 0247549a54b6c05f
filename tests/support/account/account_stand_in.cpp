#include "support/account/account_stand_in.h"

#include "support/account/signed_tokens.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QUuid>

namespace {

using Answer = LoopbackHttpServer::Answer;

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The auth service's refusal: its status, a code word and a message.
Answer authRefusal(int status, const QString& errorCode, const QString& message)
{
    return Answer::json(status, compact({{QStringLiteral("code"), status},
                                         {QStringLiteral("error_code"), errorCode},
                                         {QStringLiteral("msg"), message}}));
}

Answer faultAnswer(AccountStandIn::Fault fault)
{
    switch (fault) {
    case AccountStandIn::Fault::hang:
        return {};
    case AccountStandIn::Fault::closeMidBody: {
        const QByteArray whole = R"([{"id":"6f1c2d3e-0000-4000-8000-000000000001","package_name":"left-pad"}])";
        Answer answer = Answer::json(200, whole.first(whole.size() / 2));
        answer.declaredLength = whole.size();
        return answer;
    }
    case AccountStandIn::Fault::htmlPage:
        return Answer{.status = 502,
                      .headers = {{"Content-Type", "text/html"}},
                      .body = "<html><head><title>502 Bad Gateway</title></head><body><center><h1>502 Bad "
                              "Gateway</h1></center></body></html>"};
    case AccountStandIn::Fault::serverError:
        return Answer::json(503, R"({"message":"The service is unavailable, try again later"})");
    case AccountStandIn::Fault::tooManyRequests:
        return authRefusal(429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached"));
    case AccountStandIn::Fault::wrongShape:
        return Answer::json(200, R"({"rows":[{"id":7}],"repos":"none","installations":{}})");
    }
    return {};
}

// The project's shortest password, and the refusal of a shorter one.
constexpr qsizetype shortestPassword = 6;

Answer weakPassword()
{
    return authRefusal(422, QStringLiteral("weak_password"),
                       QStringLiteral("Password should be at least %1 characters.").arg(shortestPassword));
}

QByteArray randomSecret()
{
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
    return bytes;
}

} // namespace

std::expected<std::unique_ptr<AccountStandIn>, QString> AccountStandIn::create()
{
    auto database = AccountDatabase::open();
    if (!database)
        return std::unexpected(database.error());
    auto rows = RowTableRoutes::create(**database);
    if (!rows)
        return std::unexpected(rows.error());
    std::unique_ptr<AccountStandIn> standIn(new AccountStandIn(std::move(*database), std::move(*rows)));
    AccountStandIn* service = standIn.get();
    const auto listening = standIn->m_database->listen([service](const QByteArray& notice) {
        // A large seed writes many rows; with nobody connected there is
        // nobody to tell.
        if (!service->m_realtime->hasClients())
            return;
        QJsonObject change = QJsonDocument::fromJson(notice).object();
        change.insert(QStringLiteral("columns"), service->columnTypes(change.value(QStringLiteral("table")).toString()));
        service->m_realtime->announce(change);
    });
    if (!listening)
        return std::unexpected(listening.error().message);
    return standIn;
}

AccountStandIn::AccountStandIn(std::unique_ptr<AccountDatabase> database, RowTableRoutes rows)
    : m_database(std::move(database)), m_rows(std::move(rows)), m_web(*m_database), m_secret(randomSecret()),
      m_storage(m_secret)
{
    m_anonKey = SignedTokens::sign({{QStringLiteral("iss"), QStringLiteral("supabase")},
                                    {QStringLiteral("role"), QStringLiteral("anon")},
                                    {QStringLiteral("iat"), now()},
                                    {QStringLiteral("exp"), now() + 10 * 365 * 86400}},
                                   m_secret);
    m_server = std::make_unique<LoopbackHttpServer>([this](const auto& request) { return answer(request); });
    m_realtime = std::make_unique<RealtimeService>(m_anonKey, [this](const QByteArray& token) {
        return tokenClaims(token);
    });
    m_server->takeOver("/realtime/v1/websocket", [this](QTcpSocket* socket) { m_realtime->take(socket); });
}

QJsonArray AccountStandIn::columnTypes(const QString& table)
{
    const auto known = m_columnTypes.constFind(table);
    if (known != m_columnTypes.cend())
        return *known;
    const auto listed = m_database->value(
        "select json_agg(json_build_object('name', a.attname, 'type', t.typname) order by a.attnum) from "
        "pg_attribute a join pg_type t on t.oid = a.atttypid where a.attrelid = ('tavrbench.' || quote_ident($1))::regclass "
        "and a.attnum > 0 and not a.attisdropped",
        {table.toUtf8()});
    const QJsonArray columns = listed && *listed ? QJsonDocument::fromJson(**listed).array() : QJsonArray();
    m_columnTypes.insert(table, columns);
    return columns;
}

std::expected<QJsonObject, QString> AccountStandIn::tokenClaims(const QByteArray& token) const
{
    const auto claims = SignedTokens::verified(token, m_secret);
    if (!claims || claims->value(QStringLiteral("role")) != QStringLiteral("authenticated"))
        return std::unexpected(QStringLiteral("JWSError JWSInvalidSignature"));
    if (claims->value(QStringLiteral("exp")).toInteger() <= now())
        return std::unexpected(QStringLiteral("JWT expired"));
    return *claims;
}

qint64 AccountStandIn::now() const
{
    return QDateTime::currentSecsSinceEpoch() + m_clockSkew;
}

QByteArray AccountStandIn::addUser(const QString& email, const QString& password)
{
    return m_database
        ->value("insert into auth.users (email, password_hash) values ($1, crypt($2, gen_salt('bf', 4))) returning id",
                {email.toUtf8(), password.toUtf8()})
        .value_or(std::nullopt)
        .value_or(QByteArray());
}

AccountStandIn::Factor AccountStandIn::addTotpFactor(const QByteArray& userID, FactorStatus status)
{
    const QByteArray secret = SignedTokens::newTotpSecret();
    const QByteArray id = m_database
                              ->value("insert into auth.factors (user_id, status, secret) values ($1, $2, $3) "
                                      "returning id",
                                      {userID, status == FactorStatus::verified ? "verified" : "unverified", secret})
                              .value_or(std::nullopt)
                              .value_or(QByteArray());
    return {id, secret};
}

bool AccountStandIn::insertRows(const QByteArray& userID, const QByteArray& table, const QJsonArray& rows)
{
    LoopbackHttpServer::Request request{.method = "POST",
                                        .target = "/rest/v1/" + table,
                                        .headers = {{"content-profile", "tavrbench"}},
                                        .body = QJsonDocument(rows).toJson(QJsonDocument::Compact)};
    return m_rows.answer(request, table, userID).status == 201;
}

bool AccountStandIn::ringChangeFeed(const QByteArray& userID)
{
    return insertRows(userID, "tombstones",
                      QJsonArray{QJsonObject{
                          {QStringLiteral("table_name"), QStringLiteral("tasks")},
                          {QStringLiteral("record_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {QStringLiteral("deleted_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}}});
}

QByteArray AccountStandIn::accessToken(const QByteArray& userID, const QByteArray& aal, qint64 lifetimeSeconds,
                                       const QByteArray& sessionID) const
{
    const QString email = QString::fromUtf8(
        m_database->value("select email from auth.users where id = $1", {userID}).value_or(std::nullopt).value_or(""));
    QJsonObject claims{{QStringLiteral("aud"), QStringLiteral("authenticated")},
                       {QStringLiteral("sub"), QString::fromLatin1(userID)},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("role"), QStringLiteral("authenticated")},
                       {QStringLiteral("aal"), QString::fromLatin1(aal)},
                       {QStringLiteral("iat"), now()},
                       {QStringLiteral("exp"), now() + lifetimeSeconds}};
    if (!sessionID.isEmpty())
        claims.insert(QStringLiteral("session_id"), QString::fromLatin1(sessionID));
    return SignedTokens::sign(claims, m_secret);
}

QByteArray AccountStandIn::refreshToken(const QByteArray& userID, const QByteArray& aal)
{
    return issueRefreshToken(userID, aal, QByteArray());
}

QByteArray AccountStandIn::issueRefreshToken(const QByteArray& userID, const QByteArray& aal, const QByteArray& sessionID)
{
    return m_database
        ->value("insert into auth.refresh_tokens (token, user_id, aal, session_id) values (encode(gen_random_bytes(18), "
                "'hex'), $1, $2, coalesce(nullif($3, '')::uuid, gen_random_uuid())) returning token",
                {userID, aal, sessionID})
        .value_or(std::nullopt)
        .value_or(QByteArray());
}

AccountStandIn::UsedRefresh AccountStandIn::usedRefreshToken(const QByteArray& userID, qint64 secondsAgo)
{
    const QByteArray used = refreshToken(userID);
    (void)m_database->value("update auth.refresh_tokens set used_at = $2::bigint where token = $1",
                            {used, QByteArray::number(now() - secondsAgo)});
    const QByteArray sessionID =
        m_database->value("select session_id from auth.refresh_tokens where token = $1", {used}).value_or(std::nullopt).value_or("");
    return {used, issueRefreshToken(userID, "aal1", sessionID)};
}

void AccountStandIn::inject(const QByteArray& path, Fault fault, int skip)
{
    m_injections.append({path, fault, skip});
}

void AccountStandIn::cutOff()
{
    m_server->close();
    m_realtime->dropAll();
}

int AccountStandIn::renewals() const
{
    return int(std::ranges::count_if(requests(), [](const LoopbackHttpServer::Request& request) {
        return request.target.contains("grant_type=refresh_token");
    }));
}

std::optional<LoopbackHttpServer::Answer> AccountStandIn::answer(const LoopbackHttpServer::Request& request)
{
    const QByteArray path = request.path();
    for (auto injection = m_injections.begin(); injection != m_injections.end(); ++injection) {
        if (!path.startsWith(injection->path))
            continue;
        if (injection->skip-- > 0)
            continue;
        const Fault fault = injection->fault;
        m_injections.erase(injection);
        if (fault == Fault::hang)
            return std::nullopt;
        return faultAnswer(fault);
    }
    // The web API is a site of its own: no API key, and a message may come
    // from someone signed out.
    if (path.startsWith("/api/")) {
        QJsonObject claims;
        if (request.headers.contains("authorization")) {
            const auto verified = bearer(request, Service::webApi);
            if (!verified)
                return verified.error();
            claims = *verified;
        }
        return m_web.answer(request, path.sliced(5), claims);
    }
    // A signed address is the whole permission: no key, no token.
    if (auto signedOne = m_storage.signedDownload(request, path, now()))
        return signedOne;
    // The gateway in front of the services turns away requests without the
    // key, in the header or the query.
    const QByteArray key = request.headers.contains("apikey")
                               ? request.headers.value("apikey")
                               : QUrlQuery(QUrl::fromEncoded(request.target).query()).queryItemValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty())
        return Answer::json(401, R"({"message":"No API key found in request","hint":"No `apikey` request header or url param was found."})");
    if (key != m_anonKey)
        return Answer::json(401, R"({"message":"Invalid API key","hint":"Double check your Supabase `anon` or `service_role` API key."})");
    if (path.startsWith("/auth/v1/"))
        return auth(request, path.sliced(9));
    if (path == "/functions/v1/phone-push") {
        const auto claims = bearer(request, Service::rowTables);
        if (!claims)
            return claims.error();
        if (request.method != "POST" || !QJsonDocument::fromJson(request.body).isObject())
            return Answer::json(400, R"({"error":"an alert is a JSON object"})");
        m_phoneAlerts.append({claims->value(QStringLiteral("sub")).toString().toLatin1(), request.body});
        return Answer::json(200, R"({"sent":0})");
    }
    if (path.startsWith("/rest/v1/")) {
        // Without a user's token the row tables answer the anonymous role.
        const QByteArray header = request.headers.value("authorization");
        if (!request.headers.contains("authorization") || header == "Bearer " + m_anonKey)
            return m_rows.answer(request, path.sliced(9), QByteArray());
        const auto claims = bearer(request, Service::rowTables);
        if (!claims)
            return claims.error();
        return m_rows.answer(request, path.sliced(9), claims->value(QStringLiteral("sub")).toString().toLatin1());
    }
    if (path.startsWith("/storage/v1/")) {
        const auto claims = bearer(request, Service::storage);
        if (!claims)
            return claims.error();
        return m_storage.answer(request, path.sliced(12), claims->value(QStringLiteral("sub")).toString().toLatin1());
    }
    return Answer::json(404, R"({"message":"no Route matched with those values"})");
}

std::expected<QJsonObject, LoopbackHttpServer::Answer> AccountStandIn::bearer(const LoopbackHttpServer::Request& request,
                                                                              Service service) const
{
    const QByteArray header = request.headers.value("authorization");
    const auto refuse = [service](const QString& why) {
        if (service == Service::webApi)
            return std::unexpected(Answer::json(401, compact({{QStringLiteral("error"), why}})));
        if (service == Service::storage)
            return std::unexpected(Answer::json(400, compact({{QStringLiteral("statusCode"), QStringLiteral("403")},
                                                               {QStringLiteral("error"), QStringLiteral("Unauthorized")},
                                                               {QStringLiteral("message"), why}})));
        return std::unexpected(service == Service::rowTables
                                   ? Answer::json(401, compact({{QStringLiteral("code"), QStringLiteral("PGRST301")},
                                                                {QStringLiteral("details"), QJsonValue()},
                                                                {QStringLiteral("hint"), QJsonValue()},
                                                                {QStringLiteral("message"), why}}))
                                   : authRefusal(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: ") + why));
    };
    if (!header.startsWith("Bearer "))
        return refuse(QStringLiteral("No authorization header"));
    const auto claims = tokenClaims(header.sliced(7));
    if (!claims)
        return refuse(claims.error());
    return *claims;
}

LoopbackHttpServer::Answer AccountStandIn::auth(const LoopbackHttpServer::Request& request, const QByteArray& path)
{
    if (path == "token" && request.method == "POST")
        return grant(request);
    // The routes that need nobody signed in.
    if (path == "signup" && request.method == "POST")
        return signUp(request);
    // The service never says whether an address has an account.
    if ((path == "recover" || path == "otp") && request.method == "POST")
        return Answer::json(200, "{}");
    const auto claims = bearer(request, Service::auth);
    if (!claims)
        return claims.error();
    const QByteArray userID = claims->value(QStringLiteral("sub")).toString().toLatin1();
    if (path == "user" && request.method == "GET")
        return Answer::json(200, compact(user(userID)));
    if (path == "user" && request.method == "PUT")
        return updateUser(request, userID);
    if (path == "logout" && request.method == "POST")
        return logOut(request, *claims);
    const QByteArrayList parts = path.split('/');
    if (parts.size() == 1 && parts[0] == "factors" && request.method == "POST")
        return enroll(request, userID);
    if (parts.size() == 2 && parts[0] == "factors" && request.method == "DELETE")
        return unenroll(parts[1], userID);
    if (parts.size() == 3 && parts[0] == "factors" && request.method == "POST")
        return factor(request, *claims, parts[1], parts[2]);
    return authRefusal(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

LoopbackHttpServer::Answer AccountStandIn::signUp(const LoopbackHttpServer::Request& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty())
        return authRefusal(422, QStringLiteral("validation_failed"), QStringLiteral("To signup, please provide your email"));
    if (password.size() < shortestPassword)
        return weakPassword();
    const auto made = m_database->value(
        "insert into auth.users (email, password_hash) values ($1, crypt($2, gen_salt('bf', 4))) "
        "on conflict (email) do nothing returning id",
        {email.toUtf8(), password.toUtf8()});
    if (!made || !*made)
        return authRefusal(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    // Addresses are confirmed at once on this project, so the new user is signed in.
    return session(**made, "aal1");
}

LoopbackHttpServer::Answer AccountStandIn::updateUser(const LoopbackHttpServer::Request& request, const QByteArray& userID)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (const QJsonValue password = body.value(QStringLiteral("password")); password.isString()) {
        if (password.toString().size() < shortestPassword)
            return weakPassword();
        (void)m_database->value("update auth.users set password_hash = crypt($2, gen_salt('bf', 4)) where id = $1",
                                {userID, password.toString().toUtf8()});
    }
    if (const QJsonValue email = body.value(QStringLiteral("email")); email.isString()) {
        const auto changed = m_database->value("update auth.users set email = $2 where id = $1 returning id",
                                               {userID, email.toString().toUtf8()});
        if (!changed)
            return authRefusal(422, QStringLiteral("email_exists"),
                               QStringLiteral("A user with this email address has already been registered"));
    }
    return Answer::json(200, compact(user(userID)));
}

LoopbackHttpServer::Answer AccountStandIn::logOut(const LoopbackHttpServer::Request& request, const QJsonObject& claims)
{
    const QString scope = QUrlQuery(QUrl::fromEncoded(request.target).query()).queryItemValue(QStringLiteral("scope"));
    const QByteArray userID = claims.value(QStringLiteral("sub")).toString().toLatin1();
    const QByteArray sessionID = claims.value(QStringLiteral("session_id")).toString().toLatin1();
    // The session's refresh tokens go with it, as do all sessions' or the others'.
    if (scope == QStringLiteral("local"))
        (void)m_database->value("delete from auth.refresh_tokens where session_id::text = $1", {sessionID});
    else if (scope == QStringLiteral("others"))
        (void)m_database->value("delete from auth.refresh_tokens where user_id = $1 and session_id::text <> $2",
                                {userID, sessionID});
    else
        (void)m_database->value("delete from auth.refresh_tokens where user_id = $1", {userID});
    return Answer{.status = 204, .headers = {}, .body = {}};
}

LoopbackHttpServer::Answer AccountStandIn::enroll(const LoopbackHttpServer::Request& request, const QByteArray& userID)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString type = body.value(QStringLiteral("factor_type")).toString();
    if (type == QStringLiteral("phone"))
        return authRefusal(422, QStringLiteral("mfa_phone_enroll_not_enabled"), QStringLiteral("MFA enroll is disabled for Phone"));
    if (type == QStringLiteral("webauthn"))
        return authRefusal(422, QStringLiteral("mfa_webauthn_enroll_not_enabled"),
                           QStringLiteral("MFA enroll is disabled for WebAuthn"));
    if (type != QStringLiteral("totp"))
        return authRefusal(400, QStringLiteral("validation_failed"), QStringLiteral("Invalid factor type."));
    const Factor made = addTotpFactor(userID, FactorStatus::unverified);
    const QString email = user(userID).value(QStringLiteral("email")).toString();
    const QString issuer = body.value(QStringLiteral("issuer")).toString(QStringLiteral("Supabase"));
    const QString uri = QStringLiteral("otpauth://totp/%1:%2?issuer=%1&secret=%3")
                            .arg(QString::fromUtf8(QUrl::toPercentEncoding(issuer)),
                                 QString::fromUtf8(QUrl::toPercentEncoding(email)), QString::fromLatin1(made.secret));
    return Answer::json(
        200, compact({{QStringLiteral("id"), QString::fromLatin1(made.id)},
                      {QStringLiteral("type"), QStringLiteral("totp")},
                      {QStringLiteral("friendly_name"), body.value(QStringLiteral("friendly_name")).toString()},
                      {QStringLiteral("totp"),
                       QJsonObject{{QStringLiteral("qr_code"),
                                    QStringLiteral("data:image/svg+xml;utf-8,<svg xmlns=\"http://www.w3.org/2000/svg\"/>")},
                                   {QStringLiteral("secret"), QString::fromLatin1(made.secret)},
                                   {QStringLiteral("uri"), uri}}}}));
}

LoopbackHttpServer::Answer AccountStandIn::unenroll(const QByteArray& factorID, const QByteArray& userID)
{
    const auto removed = m_database->value("delete from auth.factors where id::text = $1 and user_id = $2 returning id",
                                           {factorID, userID});
    if (!removed || !*removed)
        return authRefusal(404, QStringLiteral("mfa_factor_not_found"), QStringLiteral("Factor not found"));
    return Answer::json(200, compact({{QStringLiteral("id"), QString::fromLatin1(**removed)}}));
}

LoopbackHttpServer::Answer AccountStandIn::grant(const LoopbackHttpServer::Request& request)
{
    const QString type = QUrlQuery(QUrl::fromEncoded(request.target).query()).queryItemValue(QStringLiteral("grant_type"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (type == QStringLiteral("password")) {
        const auto found = m_database->value(
            "select id from auth.users where email = $1 and password_hash = crypt($2, password_hash)",
            {body.value(QStringLiteral("email")).toString().toUtf8(),
             body.value(QStringLiteral("password")).toString().toUtf8()});
        if (!found || !*found)
            return authRefusal(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        return session(**found, "aal1");
    }
    if (type == QStringLiteral("refresh_token"))
        return renew(body.value(QStringLiteral("refresh_token")).toString().toUtf8());
    return authRefusal(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

LoopbackHttpServer::Answer AccountStandIn::factor(const LoopbackHttpServer::Request& request, const QJsonObject& claims,
                                                  const QByteArray& factorID, const QByteArray& action)
{
    const QByteArray userID = claims.value(QStringLiteral("sub")).toString().toLatin1();
    const auto secret = m_database->value("select secret from auth.factors where id::text = $1 and user_id = $2",
                                          {factorID, userID});
    if (!secret || !*secret)
        return authRefusal(404, QStringLiteral("mfa_factor_not_found"), QStringLiteral("Factor not found"));
    if (action == "challenge") {
        const auto challenge =
            m_database->value("insert into auth.challenges (factor_id) values ($1) returning id", {factorID});
        return Answer::json(200, compact({{QStringLiteral("id"), QString::fromLatin1(challenge->value_or(""))},
                                          {QStringLiteral("type"), QStringLiteral("totp")},
                                          {QStringLiteral("expires_at"), now() + 300}}));
    }
    if (action != "verify")
        return authRefusal(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const auto open = m_database->value(
        "update auth.challenges set used = true where id::text = $1 and factor_id = $2 and not used "
        "and created_at > now() - interval '5 minutes' returning id",
        {body.value(QStringLiteral("challenge_id")).toString().toUtf8(), factorID});
    if (!open || !*open)
        return authRefusal(422, QStringLiteral("mfa_challenge_expired"),
                           QStringLiteral("MFA challenge has expired, verify against another challenge or create a new challenge."));
    // One step either side allows for a code read just as it changed.
    const QByteArray code = body.value(QStringLiteral("code")).toString().toUtf8();
    bool matches = false;
    for (const qint64 step : {-30, 0, 30})
        matches = matches || SignedTokens::totpCode(**secret, now() + step) == code;
    if (!matches)
        return authRefusal(422, QStringLiteral("mfa_verification_failed"), QStringLiteral("Invalid TOTP code entered"));
    (void)m_database->value("update auth.factors set status = 'verified' where id = $1", {factorID});
    return session(userID, "aal2");
}

QJsonObject AccountStandIn::user(const QByteArray& userID)
{
    const auto found = m_database->value(
        "select json_strip_nulls(json_build_object('id', u.id, 'aud', 'authenticated', 'role', 'authenticated', "
        "'email', u.email, 'app_metadata', json_build_object('provider', 'email'), 'user_metadata', '{}'::json, "
        "'created_at', u.created_at, 'updated_at', u.created_at, 'factors', (select json_agg(json_build_object("
        "'id', f.id, 'factor_type', f.factor_type, 'status', f.status, 'created_at', f.created_at, 'updated_at', "
        "f.created_at) order by f.created_at) from auth.factors f where f.user_id = u.id))) from auth.users u "
        "where u.id = $1",
        {userID});
    return QJsonDocument::fromJson(found.value_or(std::nullopt).value_or("{}")).object();
}

LoopbackHttpServer::Answer AccountStandIn::renew(const QByteArray& token)
{
    const auto found = m_database->value(
        "select json_build_array(user_id, aal, session_id, used_at, revoked) from auth.refresh_tokens where token = $1",
        {token});
    if (!found || !*found)
        return authRefusal(400, QStringLiteral("refresh_token_not_found"),
                           QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    const QJsonArray row = QJsonDocument::fromJson(**found).array();
    const QByteArray userID = row.at(0).toString().toLatin1();
    const QByteArray aal = row.at(1).toString().toLatin1();
    const QByteArray sessionID = row.at(2).toString().toLatin1();
    const bool used = !row.at(3).isNull();
    // A token used again within the reuse interval, as by two requests that
    // crossed, gets the session's current token; later, or once its session
    // was revoked, the reuse looks like a stolen token and ends the session.
    if (row.at(4).toBool() || (used && now() - row.at(3).toInteger() > refreshReuseInterval)) {
        (void)m_database->value("update auth.refresh_tokens set revoked = true where session_id::text = $1", {sessionID});
        return authRefusal(400, QStringLiteral("refresh_token_already_used"),
                           QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    if (used) {
        const auto current = m_database->value(
            "select token from auth.refresh_tokens where session_id::text = $1 and used_at is null and not revoked",
            {sessionID});
        if (current && *current)
            return session(userID, aal, {sessionID, **current});
    }
    (void)m_database->value("update auth.refresh_tokens set used_at = $2::bigint where token = $1",
                            {token, QByteArray::number(now())});
    return session(userID, aal, {sessionID, QByteArray()});
}

LoopbackHttpServer::Answer AccountStandIn::session(const QByteArray& userID, const QByteArray& aal, const Renewal& renewal)
{
    const QByteArray refresh = renewal.refreshToken.isEmpty() ? issueRefreshToken(userID, aal, renewal.sessionID)
                                                              : renewal.refreshToken;
    const QByteArray sessionID = m_database->value("select session_id from auth.refresh_tokens where token = $1", {refresh})
                                     .value_or(std::nullopt)
                                     .value_or(QByteArray());
    return Answer::json(200, compact({{QStringLiteral("access_token"),
                                       QString::fromLatin1(accessToken(userID, aal, m_tokenLifetime, sessionID))},
                                      {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                      {QStringLiteral("expires_in"), m_tokenLifetime},
                                      {QStringLiteral("expires_at"), now() + m_tokenLifetime},
                                      {QStringLiteral("refresh_token"), QString::fromLatin1(refresh)},
                                      {QStringLiteral("user"), user(userID)}}));
}
