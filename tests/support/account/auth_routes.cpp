/*
 * Plays the auth service on top of the tables auth.users, auth.factors, auth.challenges and
 * auth.refresh_tokens. Requests enter through answer(), which picks a route by path and method and
 * lets only the signed-out routes past without claims. Sign-up, the password grant, factor
 * verification and renewal all end in session(), which pairs a refresh token row with a signed
 * access token. What lasts between requests is in the database, apart from the signing secret, the
 * token lifetime and the clock skew. A query's result can be a failure or an empty value, which is
 * why value_or often appears twice in a row.
 */
#include "support/account/auth_routes.h"

#include "support/account/signed_tokens.h"
#include "support/compact_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace {

using Answer = LoopbackHttpServer::Answer;

// The project's shortest password, and the refusal of a shorter one.
constexpr qsizetype shortestPassword = 6;

Answer weakPassword()
{
    return AuthRoutes::refusal(422, QStringLiteral("weak_password"),
                       QStringLiteral("Password should be at least %1 characters.").arg(shortestPassword));
}

} // namespace

Answer AuthRoutes::refusal(int status, const QString& errorCode, const QString& message)
{
    return Answer::json(status, compactJson({{QStringLiteral("code"), status},
                                         {QStringLiteral("error_code"), errorCode},
                                         {QStringLiteral("msg"), message}}));
}

qint64 AuthRoutes::now() const
{
    // Token claims, used_at stamps and TOTP checks read this clock, so a skew moves them together.
    // The age of a challenge is judged in SQL by the database's own now(), which the skew does not
    // touch.
    return QDateTime::currentSecsSinceEpoch() + m_clockSkew;
}

AuthRoutes::Factor AuthRoutes::addTotpFactor(const QByteArray& userID, FactorStatus status)
{
    // The secret is made here rather than by the insert because the caller needs it to compute
    // codes or to show it. A failed insert yields an empty id beside a secret that no row holds.
    const QByteArray secret = SignedTokens::newTotpSecret();
    const QByteArray id = m_database
                              ->value("insert into auth.factors (user_id, status, secret) values ($1, $2, $3) "
                                      "returning id",
                                      {userID, status == FactorStatus::verified ? "verified" : "unverified", secret})
                              .value_or(std::nullopt)
                              .value_or(QByteArray());
    return {id, secret};
}

QByteArray AuthRoutes::accessToken(const QByteArray& userID, const QByteArray& aal, qint64 lifetimeSeconds,
                                       const QByteArray& sessionID) const
{
    const QString email = QString::fromUtf8(
        m_database->value("select email from auth.users where id = $1", {userID}).value_or(std::nullopt).value_or(""));
    // The lifetime is simply added to the clock, so a negative one makes a token that has already
    // expired: -60 puts exp a minute before iat.
    QJsonObject claims{{QStringLiteral("aud"), QStringLiteral("authenticated")},
                       {QStringLiteral("sub"), QString::fromLatin1(userID)},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("role"), QStringLiteral("authenticated")},
                       {QStringLiteral("aal"), QString::fromLatin1(aal)},
                       {QStringLiteral("iat"), now()},
                       {QStringLiteral("exp"), now() + lifetimeSeconds}};
    // Left out rather than sent empty when the token belongs to no session. Signing out with such
    // a token reads an empty session id: scope "local" then matches no row, and "others" matches
    // all of the user's sessions.
    if (!sessionID.isEmpty())
        claims.insert(QStringLiteral("session_id"), QString::fromLatin1(sessionID));
    return SignedTokens::sign(claims, m_secret);
}

QByteArray AuthRoutes::refreshToken(const QByteArray& userID, const QByteArray& aal)
{
    // The empty session id makes the insert start a new session.
    return issueRefreshToken(userID, aal, QByteArray());
}

QByteArray AuthRoutes::issueRefreshToken(const QByteArray& userID, const QByteArray& aal, const QByteArray& sessionID,
                                         const QByteArray& parent)
{
    // Empty strings stand for "none" here. nullif turns an empty session id into null before the
    // uuid cast, which would reject an empty string, and coalesce then supplies a random id; an
    // empty parent is stored as null. The token is 18 random bytes in hex, 36 characters, and is
    // returned because only the database knows it.
    return m_database
        ->value("insert into auth.refresh_tokens (token, user_id, aal, session_id, parent) values (encode("
                "gen_random_bytes(18), 'hex'), $1, $2, coalesce(nullif($3, '')::uuid, gen_random_uuid()), nullif($4, '')) "
                "returning token",
                {userID, aal, sessionID, parent})
        .value_or(std::nullopt)
        .value_or(QByteArray());
}

AuthRoutes::UsedRefresh AuthRoutes::usedRefreshToken(const QByteArray& userID, qint64 secondsAgo)
{
    // Builds the chain that two renewals would leave: each token names the one before it as its
    // parent, and the first two carry the same used_at. With secondsAgo at 60, renewing `used`
    // still yields `current`, being its parent, while renewing `older` is past the 10-second
    // interval and revokes the session. With 5, both yield `current`.
    const QByteArray older = refreshToken(userID, "aal1");
    // The database chose the session id, so it is read back for the later tokens to join the same
    // session.
    const QByteArray sessionID =
        m_database->value("select session_id from auth.refresh_tokens where token = $1", {older}).value_or(std::nullopt).value_or("");
    const QByteArray used = issueRefreshToken(userID, "aal1", sessionID, older);
    (void)m_database->value("update auth.refresh_tokens set used_at = $2::bigint where token in ($1, $3)",
                            {older, QByteArray::number(now() - secondsAgo), used});
    return {older, used, issueRefreshToken(userID, "aal1", sessionID, used)};
}

LoopbackHttpServer::Answer AuthRoutes::answer(const LoopbackHttpServer::Request& request, const QByteArray& path,
                                              const std::expected<QJsonObject, Answer>& claims)
{
    // The token route comes before the claims check because a client signing in, or renewing an
    // expired access token, has no valid bearer to show.
    if (path == "token" && request.method == "POST")
        return grant(request);
    // The routes that need nobody signed in.
    if (path == "signup" && request.method == "POST")
        return signUp(request);
    // The service never says whether an address has an account.
    if ((path == "recover" || path == "otp") && request.method == "POST")
        return Answer::json(200, "{}");
    // The routes below may dereference the claims because a missing or refused bearer token ends
    // here, with the refusal the caller prepared.
    if (!claims)
        return claims.error();
    const QByteArray userID = claims->value(QStringLiteral("sub")).toString().toLatin1();
    if (path == "user" && request.method == "GET")
        return Answer::json(200, compactJson(user(userID)));
    if (path == "user" && request.method == "PUT")
        return updateUser(request, userID);
    if (path == "logout" && request.method == "POST")
        return logOut(request, *claims);
    // The number of parts tells the factor routes apart: "factors" enrols, "factors/ID" removes,
    // and "factors/ID/verify" splits into three, the last being the action.
    const QByteArrayList parts = path.split('/');
    if (parts.size() == 1 && parts[0] == "factors" && request.method == "POST")
        return enroll(request, userID);
    if (parts.size() == 2 && parts[0] == "factors" && request.method == "DELETE")
        return unenroll(parts[1], userID);
    if (parts.size() == 3 && parts[0] == "factors" && request.method == "POST")
        return factor(request, *claims, parts[1], parts[2]);
    // A known path with the wrong method ends here too, so a GET of "logout" is a 404 and not a
    // 405.
    return refusal(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

LoopbackHttpServer::Answer AuthRoutes::signUp(const LoopbackHttpServer::Request& request)
{
    // A body that is not a JSON object becomes an empty one, so it is refused below for its
    // missing email.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty())
        return refusal(422, QStringLiteral("validation_failed"), QStringLiteral("To signup, please provide your email"));
    if (password.size() < shortestPassword)
        return weakPassword();
    // A taken address makes the insert do nothing and return no row, which shows as an empty
    // value, not a failed query. The hash carries its own salt, and 4 is the lowest cost bcrypt
    // accepts, which keeps hashing quick.
    const auto made = m_database->value(
        "insert into auth.users (email, password_hash) values ($1, crypt($2, gen_salt('bf', 4))) "
        "on conflict (email) do nothing returning id",
        {email.toUtf8(), password.toUtf8()});
    if (!made || !*made)
        return refusal(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    // Addresses are confirmed at once on this project, so the new user is signed in.
    return session(**made, "aal1");
}

LoopbackHttpServer::Answer AuthRoutes::updateUser(const LoopbackHttpServer::Request& request, const QByteArray& userID)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Password and email are changed independently; a field that is absent or not a string is left
    // as it is.
    if (const QJsonValue password = body.value(QStringLiteral("password")); password.isString()) {
        if (password.toString().size() < shortestPassword)
            return weakPassword();
        (void)m_database->value("update auth.users set password_hash = crypt($2, gen_salt('bf', 4)) where id = $1",
                                {userID, password.toString().toUtf8()});
    }
    if (const QJsonValue email = body.value(QStringLiteral("email")); email.isString()) {
        // There is no conflict clause here, so an address that belongs to another user breaks the
        // uniqueness of the column and fails the query. That is why the check below looks at the
        // failure alone and not at the returned id.
        const auto changed = m_database->value("update auth.users set email = $2 where id = $1 returning id",
                                               {userID, email.toString().toUtf8()});
        if (!changed)
            return refusal(422, QStringLiteral("email_exists"),
                               QStringLiteral("A user with this email address has already been registered"));
    }
    return Answer::json(200, compactJson(user(userID)));
}

LoopbackHttpServer::Answer AuthRoutes::logOut(const LoopbackHttpServer::Request& request, const QJsonObject& claims)
{
    // A missing or unknown scope falls through to the last branch and ends all of the user's
    // sessions. Session ids are compared as text, so an empty one matches nothing instead of
    // failing a uuid cast.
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

LoopbackHttpServer::Answer AuthRoutes::enroll(const LoopbackHttpServer::Request& request, const QByteArray& userID)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString type = body.value(QStringLiteral("factor_type")).toString();
    if (type == QStringLiteral("phone"))
        return refusal(422, QStringLiteral("mfa_phone_enroll_not_enabled"), QStringLiteral("MFA enroll is disabled for Phone"));
    if (type == QStringLiteral("webauthn"))
        return refusal(422, QStringLiteral("mfa_webauthn_enroll_not_enabled"),
                           QStringLiteral("MFA enroll is disabled for WebAuthn"));
    if (type != QStringLiteral("totp"))
        return refusal(400, QStringLiteral("validation_failed"), QStringLiteral("Invalid factor type."));
    // The factor stays unverified until a code for it is accepted, so enrolling alone does not
    // make the web API ask for a second factor.
    const Factor made = addTotpFactor(userID, FactorStatus::unverified);
    const QString email = user(userID).value(QStringLiteral("email")).toString();
    const QString issuer = body.value(QStringLiteral("issuer")).toString(QStringLiteral("Supabase"));
    // The three values go into one arg() call, which substitutes in a single pass. Chained calls
    // could take percent escapes inside the values, such as the %40 of an encoded email, for place
    // markers.
    const QString uri = QStringLiteral("otpauth://totp/%1:%2?issuer=%1&secret=%3")
                            .arg(QString::fromUtf8(QUrl::toPercentEncoding(issuer)),
                                 QString::fromUtf8(QUrl::toPercentEncoding(email)), QString::fromLatin1(made.secret));
    return Answer::json(
        200, compactJson({{QStringLiteral("id"), QString::fromLatin1(made.id)},
                      {QStringLiteral("type"), QStringLiteral("totp")},
                      {QStringLiteral("friendly_name"), body.value(QStringLiteral("friendly_name")).toString()},
                      {QStringLiteral("totp"),
                       QJsonObject{{QStringLiteral("qr_code"),
                                    QStringLiteral("data:image/svg+xml;utf-8,<svg xmlns=\"http://www.w3.org/2000/svg\"/>")},
                                   {QStringLiteral("secret"), QString::fromLatin1(made.secret)},
                                   {QStringLiteral("uri"), uri}}}}));
}

LoopbackHttpServer::Answer AuthRoutes::unenroll(const QByteArray& factorID, const QByteArray& userID)
{
    // Matching on the user as well keeps one user from removing another's factor; both that and an
    // unknown id return no row and give the same 404.
    const auto removed = m_database->value("delete from auth.factors where id::text = $1 and user_id = $2 returning id",
                                           {factorID, userID});
    if (!removed || !*removed)
        return refusal(404, QStringLiteral("mfa_factor_not_found"), QStringLiteral("Factor not found"));
    return Answer::json(200, compactJson({{QStringLiteral("id"), QString::fromLatin1(**removed)}}));
}

LoopbackHttpServer::Answer AuthRoutes::grant(const LoopbackHttpServer::Request& request)
{
    // The grant type comes from the query string, while the credentials or the refresh token come
    // from the body.
    const QString type = QUrlQuery(QUrl::fromEncoded(request.target).query()).queryItemValue(QStringLiteral("grant_type"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (type == QStringLiteral("password")) {
        // crypt() takes its salt and cost from the stored hash, so hashing the given password
        // again reproduces that hash only if it matches. An unknown address and a wrong password
        // both find no row and cannot be told apart in the reply.
        const auto found = m_database->value(
            "select id from auth.users where email = $1 and password_hash = crypt($2, password_hash)",
            {body.value(QStringLiteral("email")).toString().toUtf8(),
             body.value(QStringLiteral("password")).toString().toUtf8()});
        if (!found || !*found)
            return refusal(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        return session(**found, "aal1");
    }
    if (type == QStringLiteral("refresh_token"))
        return renew(body.value(QStringLiteral("refresh_token")).toString().toUtf8());
    return refusal(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

LoopbackHttpServer::Answer AuthRoutes::factor(const LoopbackHttpServer::Request& request, const QJsonObject& claims,
                                                  const QByteArray& factorID, const QByteArray& action)
{
    const QByteArray userID = claims.value(QStringLiteral("sub")).toString().toLatin1();
    // The lookup also checks ownership, before the action is considered, so a factor of another
    // user looks the same as one that does not exist.
    const auto secret = m_database->value("select secret from auth.factors where id::text = $1 and user_id = $2",
                                          {factorID, userID});
    if (!secret || !*secret)
        return refusal(404, QStringLiteral("mfa_factor_not_found"), QStringLiteral("Factor not found"));
    if (action == "challenge") {
        const auto challenge =
            m_database->value("insert into auth.challenges (factor_id) values ($1) returning id", {factorID});
        // The 300 seconds match the five minutes that verification allows below; change them
        // together.
        return Answer::json(200, compactJson({{QStringLiteral("id"), QString::fromLatin1(challenge->value_or(""))},
                                          {QStringLiteral("type"), QStringLiteral("totp")},
                                          {QStringLiteral("expires_at"), now() + 300}}));
    }
    if (action != "verify")
        return refusal(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Checking and spending the challenge in one statement means that it can be used once. It is
    // spent before the code is compared, so a wrong code costs the client its challenge and the
    // next try needs a new one.
    const auto open = m_database->value(
        "update auth.challenges set used = true where id::text = $1 and factor_id = $2 and not used "
        "and created_at > now() - interval '5 minutes' returning id",
        {body.value(QStringLiteral("challenge_id")).toString().toUtf8(), factorID});
    if (!open || !*open)
        return refusal(422, QStringLiteral("mfa_challenge_expired"),
                           QStringLiteral("MFA challenge has expired, verify against another challenge or create a new challenge."));
    // One step either side allows for a code read just as it changed.
    const QByteArray code = body.value(QStringLiteral("code")).toString().toUtf8();
    bool matches = false;
    // With the clock at 1000, the times tried are 970, 1000 and 1030, which fall in three
    // successive 30-second periods.
    for (const qint64 step : {-30, 0, 30})
        matches = matches || SignedTokens::totpCode(**secret, now() + step) == code;
    if (!matches)
        return refusal(422, QStringLiteral("mfa_verification_failed"), QStringLiteral("Invalid TOTP code entered"));
    (void)m_database->value("update auth.factors set status = 'verified' where id = $1", {factorID});
    // No renewal is passed, so the aal2 tokens belong to a new session, and the refresh tokens of
    // the earlier aal1 session stay as they were.
    return session(userID, "aal2");
}

QJsonObject AuthRoutes::user(const QByteArray& userID)
{
    // json_agg over no rows is null and json_strip_nulls drops it, so a user without factors has
    // no "factors" key at all, not an empty list. Unverified factors are listed too. An unknown
    // user gives an empty object.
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

LoopbackHttpServer::Answer AuthRoutes::renew(const QByteArray& token)
{
    // value() hands back a single value, so the columns are packed into one JSON array and read by
    // position below; keep the two orders in step.
    const auto found = m_database->value(
        "select json_build_array(user_id, aal, session_id, used_at, revoked) from auth.refresh_tokens where token = $1",
        {token});
    if (!found || !*found)
        return refusal(400, QStringLiteral("refresh_token_not_found"),
                           QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    const QJsonArray row = QJsonDocument::fromJson(**found).array();
    const QByteArray userID = row.at(0).toString().toLatin1();
    const QByteArray aal = row.at(1).toString().toLatin1();
    const QByteArray sessionID = row.at(2).toString().toLatin1();
    // used_at is null until the token is first exchanged, so it serves as both the flag and the
    // time.
    const bool used = !row.at(3).isNull();
    // Revokes by session, not by token, so the current token of the session stops working along
    // with the one presented.
    const auto alreadyUsed = [&] {
        (void)m_database->value("update auth.refresh_tokens set revoked = true where session_id::text = $1", {sessionID});
        return refusal(400, QStringLiteral("refresh_token_already_used"),
                       QStringLiteral("Invalid Refresh Token: Already Used"));
    };
    // This has to come before the reuse rules, or a recently used token of a revoked session would
    // be judged by its age.
    if (row.at(4).toBool())
        return alreadyUsed();
    if (used) {
        // A used token gets the session's current token when it is that
        // token's parent, whose renewal's reply may have been lost, or when
        // it was used within the reuse interval, as by two requests that
        // crossed. Any other reuse looks like a stolen token and ends the
        // session.
        const auto current = m_database->value(
            "select json_build_array(token, parent) from auth.refresh_tokens where session_id::text = $1 and "
            "used_at is null and not revoked",
            {sessionID});
        const QJsonArray found = QJsonDocument::fromJson(current.value_or(std::nullopt).value_or("[]")).array();
        // The limit itself still counts: a token used at 1000 is recent at 1010 and no longer at
        // 1011.
        const bool recent = now() - row.at(3).toInteger() <= refreshReuseInterval;
        // An empty array means that the session has no live token left to hand out, so even a
        // recent reuse is refused.
        if (found.isEmpty() || (found.at(1).toString().toLatin1() != token && !recent))
            return alreadyUsed();
        // Naming the current refresh token keeps session() from issuing another, so crossed
        // requests end up with the same one. used_at is not touched, so the interval runs from the
        // first use and repeated tries cannot extend it.
        return session(userID, aal, {sessionID, found.at(0).toString().toLatin1()});
    }
    (void)m_database->value("update auth.refresh_tokens set used_at = $2::bigint where token = $1",
                            {token, QByteArray::number(now())});
    // The empty middle field asks for a new refresh token, with the one just spent as its parent;
    // the reuse rule above depends on that link. One token is marked used and one is issued, which
    // leaves the session a single live token for the lookup to find.
    return session(userID, aal, {sessionID, QByteArray(), token});
}

LoopbackHttpServer::Answer AuthRoutes::session(const QByteArray& userID, const QByteArray& aal, const Renewal& renewal)
{
    // A default renewal has all fields empty, which gives a sign-in a new token in a new session.
    const QByteArray refresh = renewal.refreshToken.isEmpty()
                                   ? issueRefreshToken(userID, aal, renewal.sessionID, renewal.parent)
                                   : renewal.refreshToken;
    // Read back from the row because the insert may have generated the id; the access token must
    // carry it for sign-out by scope to find this session.
    const QByteArray sessionID = m_database->value("select session_id from auth.refresh_tokens where token = $1", {refresh})
                                     .value_or(std::nullopt)
                                     .value_or(QByteArray());
    // expires_in is a duration and expires_at a time on the service's clock: with the default
    // lifetime of 3600 and the clock at 1000, they are 3600 and 4600.
    return Answer::json(200, compactJson({{QStringLiteral("access_token"),
                                       QString::fromLatin1(accessToken(userID, aal, m_tokenLifetime, sessionID))},
                                      {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                      {QStringLiteral("expires_in"), m_tokenLifetime},
                                      {QStringLiteral("expires_at"), now() + m_tokenLifetime},
                                      {QStringLiteral("refresh_token"), QString::fromLatin1(refresh)},
                                      {QStringLiteral("user"), user(userID)}}));
}
