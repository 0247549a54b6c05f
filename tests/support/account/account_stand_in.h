#pragma once

#include "support/account/account_database.h"
#include "support/account/auth_routes.h"
#include "support/account/realtime_service.h"
#include "support/account/row_table_routes.h"
#include "support/account/storage_routes.h"
#include "support/account/web_api_routes.h"
#include "support/loopback_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <chrono>
#include <expected>
#include <memory>

// The hosted account's backend for the tests, on loopback over the tests' own
// PostgreSQL cluster: the auth service under "auth/v1" (see AuthRoutes),
// the row tables under "rest/v1" (see RowTableRoutes), the storage
// bucket under "storage/v1" (see StorageRoutes) and the realtime socket under
// "realtime/v1" (see RealtimeService). Tests seed
// users, factors and rows directly, move its clock, and make chosen requests
// fail the ways a real server does. Use on the test's thread.
class AccountStandIn {
public:
    enum class Fault {
        // Never answers; the connection stays open.
        hang,
        // Announces a whole JSON body, sends half of it and closes.
        closeMidBody,
        // A proxy's HTML error page with status 502.
        htmlPage,
        // 503 with a JSON message.
        serverError,
        // 429, as the service's rate limit.
        tooManyRequests,
        // 200 with a JSON object where rows or a record were expected.
        wrongShape,
        // The request is carried out, but its reply is lost: the connection
        // closes after the headers.
        lostReply,
    };
    using FactorStatus = AuthRoutes::FactorStatus;
    using Factor = AuthRoutes::Factor;
    using UsedRefresh = AuthRoutes::UsedRefresh;
    static constexpr qint64 refreshReuseInterval = AuthRoutes::refreshReuseInterval;

    static std::expected<std::unique_ptr<AccountStandIn>, QString> create();
    // Over a database of the test's own, as a project the test set up.
    static std::expected<std::unique_ptr<AccountStandIn>, QString> create(std::unique_ptr<AccountDatabase> database);

    // "http://127.0.0.1:<port>/", under which "auth/v1" and "rest/v1" lie,
    // and the account web API's "api/".
    QUrl baseAddress() const { return m_server->baseAddress(); }
    // The anonymous key every request must carry as "apikey".
    const QByteArray& anonKey() const { return m_anonKey; }

    // The new user's id.
    QByteArray addUser(const QString& email, const QString& password);
    Factor addTotpFactor(const QByteArray& userID, FactorStatus status = FactorStatus::verified)
    {
        return m_auth.addTotpFactor(userID, status);
    }
    // Inserts rows into one of the account's tables as the user would; false
    // when the table refused them.
    [[nodiscard]] bool insertRows(const QByteArray& userID, const QByteArray& table, const QJsonArray& rows);
    // A deletion made on a third computer of something no app ever had: the
    // change feed tells every app signed in to the account, and each runs a
    // round that changes nothing of theirs.
    [[nodiscard]] bool ringChangeFeed(const QByteArray& userID);
    // A token signed as the service signs its own, for tests of stale and
    // forged tokens.
    QByteArray accessToken(const QByteArray& userID, const QByteArray& aal, qint64 lifetimeSeconds) const
    {
        return m_auth.accessToken(userID, aal, lifetimeSeconds);
    }
    // A refresh token the service will honour once, as after a sign-in.
    QByteArray refreshToken(const QByteArray& userID, const QByteArray& aal = "aal1")
    {
        return m_auth.refreshToken(userID, aal);
    }
    // A refresh token exchanged for its successor `secondsAgo` seconds ago.
    UsedRefresh usedRefreshToken(const QByteArray& userID, qint64 secondsAgo)
    {
        return m_auth.usedRefreshToken(userID, secondsAgo);
    }

    // Lifetime of the access tokens it hands out; an hour unless set.
    void setAccessTokenLifetime(qint64 seconds) { m_auth.setAccessTokenLifetime(seconds); }
    // How far its clock runs ahead of this machine's (negative: behind).
    void setClockSkew(qint64 seconds) { m_auth.setClockSkew(seconds); }
    // How long every answer takes once its request is in, as a backend far
    // away does; none unless set.
    void setLatency(std::chrono::milliseconds latency) { m_latency = latency; }
    // The request to a path starting with `path` after `skip` others to it
    // fails with `fault`.
    void inject(const QByteArray& path, Fault fault, int skip = 0);
    // The network between the clients and the service goes: new connections
    // are refused and the realtime sockets drop. `reconnect` serves again at
    // the same address.
    void cutOff();
    [[nodiscard]] bool reconnect() { return m_server->reopen(); }

    // The realtime service at "realtime/v1/websocket", to watch its clients
    // and make it misbehave.
    RealtimeService& realtime() { return *m_realtime; }

    // The account web API, to set its answers and read what it was given.
    WebApiRoutes& webApi() { return m_web; }
    // The storage bucket, to seed and read its objects.
    StorageRoutes& storage() { return m_storage; }

    // The database underneath, for tests that change the account's schema
    // the way its owner would.
    AccountDatabase& database() { return *m_database; }
    // Reads the tables and their columns again, as the service does once
    // the schema changed; false when they cannot be read.
    [[nodiscard]] bool reloadSchema();

    const QList<LoopbackHttpServer::Request>& requests() const { return m_server->requests(); }
    // The bytes of every answer the backend wrote, heads included.
    qint64 bytesAnswered() const { return m_server->bytesAnswered(); }
    int requestsBegun() const { return m_server->requestsBegun(); }
    // How many refresh-token grants it has answered or refused.
    int renewals() const;

    // One alert posted to the push function "functions/v1/phone-push".
    struct PhoneAlert {
        QByteArray userID;
        QByteArray body;
    };
    // What the push function was given, oldest first; it has no phones to
    // deliver to, and answers as the real one does when it accepted an alert.
    const QList<PhoneAlert>& phoneAlerts() const { return m_phoneAlerts; }

private:
    // The two services word their refusals of a bad token differently.
    enum class Service { auth, rowTables, webApi, storage };
    struct Injection {
        QByteArray path;
        Fault fault;
        int skip;
    };

    AccountStandIn(std::unique_ptr<AccountDatabase> database, RowTableRoutes rows);

    std::optional<LoopbackHttpServer::Answer> answer(const LoopbackHttpServer::Request& request);
    // The claims of the request's bearer token, or the refusal to send.
    std::expected<QJsonObject, LoopbackHttpServer::Answer> bearer(const LoopbackHttpServer::Request& request,
                                                                  Service service) const;
    qint64 now() const { return m_auth.now(); }
    // Each column of a table with its type's name, as the realtime service
    // lists them beside a row change; read once per table.
    QJsonArray columnTypes(const QString& table);
    // The claims of a valid access token, or the refusal's words.
    std::expected<QJsonObject, QString> tokenClaims(const QByteArray& token) const;

    std::unique_ptr<AccountDatabase> m_database;
    RowTableRoutes m_rows;
    WebApiRoutes m_web;
    QByteArray m_secret;
    AuthRoutes m_auth;
    StorageRoutes m_storage;
    QByteArray m_anonKey;
    QList<Injection> m_injections;
    std::chrono::milliseconds m_latency{0};
    QList<PhoneAlert> m_phoneAlerts;
    QHash<QString, QJsonArray> m_columnTypes;
    std::unique_ptr<LoopbackHttpServer> m_server;
    // After the server: its sockets go before the connections they took over.
    std::unique_ptr<RealtimeService> m_realtime;
};
