#pragma once

#include "support/account/account_database.h"
#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <expected>

// The auth service of the stand-in backend, under "auth/v1": the password
// and refresh-token grants, sign-up (addresses confirmed at once), password
// recovery, the user and its changes, sign-out by scope, and TOTP factors
// (enrolment, challenge, verification checked with the real algorithm,
// removal); other factor kinds are refused as not enabled. Refresh tokens
// rotate within a session: a used one, within the reuse interval, answers
// with the session's current token, later it revokes the whole session.
// Access tokens are signed with the stand-in's secret, on a clock tests may
// move. Refusals carry the service's "code", "error_code" and "msg".
class AuthRoutes {
public:
    using Request = LoopbackHttpServer::Request;
    using Answer = LoopbackHttpServer::Answer;

    enum class FactorStatus { verified, unverified };
    struct Factor {
        QByteArray id;
        // Base32, as an authenticator app is given it.
        QByteArray secret;
    };
    // Three generations of one session's refresh token: `older` was
    // exchanged for `used`, and `used` for `current`, which is unused.
    struct UsedRefresh {
        QByteArray older;
        QByteArray used;
        QByteArray current;
    };
    // How long any used refresh token still answers with its session's
    // current one, in seconds; the parent of the current token answers so
    // at any time, as its renewal's reply may have been lost.
    static constexpr qint64 refreshReuseInterval = 10;

    AuthRoutes(AccountDatabase& database, QByteArray secret) : m_database(&database), m_secret(std::move(secret)) {}

    // The service's refusal: its status, a code word and a message.
    static Answer refusal(int status, const QString& errorCode, const QString& message);

    // `path` is what follows "auth/v1/"; `claims` those of the request's
    // bearer token, or the refusal to send where a route needs one.
    Answer answer(const Request& request, const QByteArray& path, const std::expected<QJsonObject, Answer>& claims);

    Factor addTotpFactor(const QByteArray& userID, FactorStatus status);
    // With a session id, the token belongs to that sign-in's session.
    QByteArray accessToken(const QByteArray& userID, const QByteArray& aal, qint64 lifetimeSeconds,
                           const QByteArray& sessionID = {}) const;
    // A refresh token of a new session, honoured once, as after a sign-in.
    QByteArray refreshToken(const QByteArray& userID, const QByteArray& aal);
    // A session of its own whose first two refresh tokens were exchanged
    // for their successors `secondsAgo` seconds ago.
    UsedRefresh usedRefreshToken(const QByteArray& userID, qint64 secondsAgo);

    void setAccessTokenLifetime(qint64 seconds) { m_tokenLifetime = seconds; }
    void setClockSkew(qint64 seconds) { m_clockSkew = seconds; }
    // The service's clock, in seconds since the epoch.
    qint64 now() const;

private:
    // The session a sign-in or a renewal hands out: a new session, or the
    // renewal's, with a new refresh token unless the renewal names one.
    struct Renewal {
        QByteArray sessionID;
        QByteArray refreshToken;
        // The token a new refresh token replaces.
        QByteArray parent;
    };

    Answer grant(const Request& request);
    Answer factor(const Request& request, const QJsonObject& claims, const QByteArray& factorID,
                  const QByteArray& action);
    Answer session(const QByteArray& userID, const QByteArray& aal, const Renewal& renewal = {});
    Answer renew(const QByteArray& token);
    Answer signUp(const Request& request);
    Answer updateUser(const Request& request, const QByteArray& userID);
    Answer logOut(const Request& request, const QJsonObject& claims);
    Answer enroll(const Request& request, const QByteArray& userID);
    Answer unenroll(const QByteArray& factorID, const QByteArray& userID);
    QByteArray issueRefreshToken(const QByteArray& userID, const QByteArray& aal, const QByteArray& sessionID,
                                 const QByteArray& parent = {});
    QJsonObject user(const QByteArray& userID);

    AccountDatabase* m_database;
    QByteArray m_secret;
    qint64 m_tokenLifetime = 3600;
    qint64 m_clockSkew = 0;
};
