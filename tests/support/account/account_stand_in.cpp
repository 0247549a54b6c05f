#include "support/account/account_stand_in.h"

#include "support/account/signed_tokens.h"
#include "support/compact_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace {

using Answer = LoopbackHttpServer::Answer;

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
        return AuthRoutes::refusal(429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached"));
    case AccountStandIn::Fault::wrongShape:
        return Answer::json(200, R"({"rows":[{"id":7}],"repos":"none","installations":{}})");
    case AccountStandIn::Fault::lostReply:
        // Answered by carrying the request out; see `answer`.
        break;
    }
    return {};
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
    return create(std::move(*database));
}

std::expected<std::unique_ptr<AccountStandIn>, QString> AccountStandIn::create(std::unique_ptr<AccountDatabase> database)
{
    auto rows = RowTableRoutes::create(*database);
    if (!rows)
        return std::unexpected(rows.error());
    std::unique_ptr<AccountStandIn> standIn(new AccountStandIn(std::move(database), std::move(*rows)));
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
      m_auth(*m_database, m_secret), m_storage(*m_database, m_secret)
{
    m_anonKey = SignedTokens::sign({{QStringLiteral("iss"), QStringLiteral("supabase")},
                                    {QStringLiteral("role"), QStringLiteral("anon")},
                                    {QStringLiteral("iat"), now()},
                                    {QStringLiteral("exp"), now() + 10 * 365 * 86400}},
                                   m_secret);
    m_server = std::make_unique<LoopbackHttpServer>([this](const auto& request) {
        std::optional<Answer> answered = answer(request);
        if (answered)
            answered->delay = std::max(answered->delay, m_latency);
        return answered;
    });
    m_realtime = std::make_unique<RealtimeService>(
        m_anonKey, [this](const QByteArray& token) { return tokenClaims(token); },
        [this](const QString& userID, const QString& topic) {
            return m_database->mayReadChannel(userID.toLatin1(), topic.toUtf8());
        });
    m_server->takeOver("/realtime/v1/websocket", [this](QTcpSocket* socket) { m_realtime->take(socket); });
}

bool AccountStandIn::reloadSchema()
{
    auto rows = RowTableRoutes::create(*m_database);
    if (!rows)
        return false;
    m_rows = std::move(*rows);
    m_columnTypes.clear();
    return true;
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

QByteArray AccountStandIn::addUser(const QString& email, const QString& password)
{
    return m_database
        ->value("insert into auth.users (email, password_hash) values ($1, crypt($2, gen_salt('bf', 4))) returning id",
                {email.toUtf8(), password.toUtf8()})
        .value_or(std::nullopt)
        .value_or(QByteArray());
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
        if (fault == Fault::lostReply) {
            std::optional<Answer> done = answer(request);
            if (done) {
                done->declaredLength = done->body.size();
                done->body.clear();
            }
            return done;
        }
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
        return m_auth.answer(request, path.sliced(9), bearer(request, Service::auth));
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
            return std::unexpected(Answer::json(401, compactJson({{QStringLiteral("error"), why}})));
        if (service == Service::storage)
            return std::unexpected(Answer::json(400, compactJson({{QStringLiteral("statusCode"), QStringLiteral("403")},
                                                               {QStringLiteral("error"), QStringLiteral("Unauthorized")},
                                                               {QStringLiteral("message"), why}})));
        return std::unexpected(service == Service::rowTables
                                   ? Answer::json(401, compactJson({{QStringLiteral("code"), QStringLiteral("PGRST301")},
                                                                {QStringLiteral("details"), QJsonValue()},
                                                                {QStringLiteral("hint"), QJsonValue()},
                                                                {QStringLiteral("message"), why}}))
                                   : AuthRoutes::refusal(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: ") + why));
    };
    if (!header.startsWith("Bearer "))
        return refuse(QStringLiteral("No authorization header"));
    const auto claims = tokenClaims(header.sliced(7));
    if (!claims)
        return refuse(claims.error());
    return *claims;
}

