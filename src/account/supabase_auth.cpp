#include "account/supabase_auth.h"

#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/log.h"
#include "platform/step_recipe.h"

#include <QJsonObject>
#include <QUrlQuery>

namespace {

const QString sessionEndedText =
    QStringLiteral("Your Tavrin session ended — sign in again. Nothing on this computer was changed.");

// A renewal the backend refused for good, not for a while.
bool endsSession(const SupabaseError& error)
{
    return error.kind == SupabaseError::Kind::rejected && error.status >= 400 && error.status <= 499 &&
           error.status != 429;
}

SupabaseError unreadable(const ReadFailure& failure)
{
    return SupabaseError{.kind = SupabaseError::Kind::unreadable, .read = failure};
}

} // namespace

SupabaseAuth::SupabaseAuth(BackendConfig config, TokenStore tokens, HTTPTransport& transport,
                           std::optional<QString> rememberedEmail, Options options, QObject* parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_tokens(std::move(tokens)),
      m_transport(&transport),
      m_options(std::move(options)),
      m_phase{.kind = Phase::Kind::signingIn}
{
    restore(std::move(rememberedEmail));
}

void SupabaseAuth::restore(std::optional<QString> rememberedEmail)
{
    m_restoring = true;
    m_tokens.lookup(refreshTokenItem.toString(), this,
                    [this, rememberedEmail = std::move(rememberedEmail)](const TokenStore::Lookup& stored) {
                        if (!stored)
                            qCWarning(lcSupabase) << "Could not read the stored session:" << stored.error().message();
                        // A sign-in, a sign-out or a phase set meanwhile has
                        // the last word.
                        if (std::exchange(m_restoring, false))
                            setPhase(stored && *stored ? Phase{.kind = Phase::Kind::signedIn, .email = rememberedEmail}
                                                       : Phase{.kind = Phase::Kind::signedOut});
                        // Callers that asked for a token meanwhile renew now,
                        // or hear that there is no session.
                        if (!m_waiters.isEmpty() && !m_renewing)
                            renew();
                    });
}

void SupabaseAuth::setPhase(const Phase& phase)
{
    // A phase set while the keychain is still asked stands: the stored
    // session's answer then changes nothing.
    m_restoring = false;
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void SupabaseAuth::setAccessToken(const std::optional<QString>& token)
{
    if (token == m_accessToken)
        return;
    m_accessToken = token;
}

void SupabaseAuth::setUserID(const std::optional<QString>& id)
{
    if (id == m_userID)
        return;
    m_userID = id;
}

void SupabaseAuth::setVerifying(bool verifying)
{
    if (verifying == m_isVerifying)
        return;
    m_isVerifying = verifying;
    Q_EMIT isVerifyingChanged();
}

std::optional<QString> SupabaseAuth::phaseEmail() const
{
    const bool carries = m_phase.kind == Phase::Kind::needsCode || m_phase.kind == Phase::Kind::signedIn;
    return carries ? m_phase.email : std::nullopt;
}

void SupabaseAuth::request(const AuthRequest& request, Done<QByteArray> done)
{
    std::optional<QUrl> url = BackendConfig::address(m_config.baseURL, QStringLiteral("auth/v1/") + request.path);
    if (!url || !m_transport)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
    if (request.grantType)
        url->setQuery(QUrlQuery{{QStringLiteral("grant_type"), *request.grantType}});
    HTTPTransport::Request sent{.url = *url,
                                .method = request.method,
                                .headers = {{"apikey", m_config.anonKey}, {"Content-Type", "application/json"}},
                                .body = {},
                                .timeout = m_options.timeout};
    if (request.bearer)
        sent.headers.append(HTTPTransport::Header("Authorization", "Bearer " + request.bearer->toUtf8()));
    if (request.body) {
        QJsonObject members;
        for (const auto& [key, value] : *request.body)
            members.insert(key, value);
        // Texts only, which the writer always writes.
        sent.body = JsonWriter::write(members, {.slashes = JsonWriter::Slashes::Plain}).value_or(QByteArray());
    }
    m_transport->send(sent, this, [done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> reply) {
        if (!reply)
            return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::transport, .transport = reply.error()}));
        if (reply->status < 200 || reply->status > 299)
            return done(std::unexpected(SupabaseError::rejection(reply->status, AuthRecords::refusalMessage(reply->body))));
        done(reply->body);
    });
}

void SupabaseAuth::adopt(const AuthRecords::Session& session, Done<void> done)
{
    if (!session.accessToken || !session.refreshToken)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::noSession)));
    setAccessToken(session.accessToken);
    setUserID(session.user ? std::optional(session.user->id) : std::nullopt);
    m_expiresAt = m_options.clock().addSecs(session.expiresIn.value_or(3600));
    const quint64 signOuts = m_signOuts;
    m_tokens.save(*session.refreshToken, refreshTokenItem.toString(), this,
                  [this, signOuts, token = *session.accessToken,
                   factors = session.user ? session.user->factors : QList<AuthRecords::Factor>(),
                   done = std::move(done)](const std::expected<void, KeychainError>& saved) {
                      // A sign-out while the keychain wrote has removed the item since.
                      if (signOuts != m_signOuts)
                          return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn)));
                      if (!saved)
                          return done(
                              std::unexpected(SupabaseError{.kind = SupabaseError::Kind::keychain, .keychain = saved.error()}));
                      updateFactor(token, factors);
                      done({});
                  });
}

void SupabaseAuth::signIn(const QString& email, const QString& password)
{
    setPhase(Phase{.kind = Phase::Kind::signingIn});
    const quint64 signOuts = m_signOuts;
    const auto finish = [this, email, signOuts](const std::expected<void, SupabaseError>& adopted,
                                                const std::optional<QString>& replyEmail) {
        if (signOuts != m_signOuts)
            return;
        if (!adopted) {
            qCWarning(lcSupabase) << "Sign-in failed:" << adopted.error().errorDescription();
            setPhase(Phase{.kind = Phase::Kind::failed, .message = adopted.error().errorDescription()});
            return;
        }
        setPhase(Phase{.kind = m_factorID ? Phase::Kind::needsCode : Phase::Kind::signedIn,
                       .email = replyEmail.value_or(email)});
    };
    request({.path = QStringLiteral("token"),
             .grantType = QStringLiteral("password"),
             .body = QList<std::pair<QString, QString>>{{QStringLiteral("email"), email},
                                                       {QStringLiteral("password"), password}}},
            [this, signOuts, finish](std::expected<QByteArray, SupabaseError> body) {
                if (signOuts != m_signOuts)
                    return;
                if (!body)
                    return finish(std::unexpected(body.error()), std::nullopt);
                const auto session = AuthRecords::readSession(*body);
                if (!session)
                    return finish(std::unexpected(unreadable(session.error())), std::nullopt);
                const std::optional<QString> replyEmail = session->user ? session->user->email : std::nullopt;
                // The phase leaves signingIn only in `finish`, so adopting moves nothing yet.
                adopt(*session, [finish, replyEmail](const std::expected<void, SupabaseError>& adopted) {
                    finish(adopted, replyEmail);
                });
            });
}

void SupabaseAuth::bearerToken(const QObject* context, Done<QString> done)
{
    if (m_phase.kind == Phase::Kind::needsCode)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::needsCode)));
    validToken(context, [this, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (token && m_phase.kind == Phase::Kind::needsCode)
            return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::needsCode)));
        done(std::move(token));
    });
}

void SupabaseAuth::validToken(const QObject* context, Done<QString> done)
{
    if (m_accessToken && m_expiresAt && m_options.clock().secsTo(*m_expiresAt) > 60)
        return done(*m_accessToken);
    m_waiters.append({QPointer<const QObject>(context), std::move(done)});
    if (!m_renewing && !m_restoring)
        renew();
}

void SupabaseAuth::sendRenewal(Done<AuthRecords::Session> done)
{
    m_tokens.lookup(refreshTokenItem.toString(), this, [this, done = std::move(done)](const TokenStore::Lookup& stored) {
        if (!stored)
            return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::keychain, .keychain = stored.error()}));
        if (!*stored)
            return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn)));
        request({.path = QStringLiteral("token"),
                 .grantType = QStringLiteral("refresh_token"),
                 .body = QList<std::pair<QString, QString>>{{QStringLiteral("refresh_token"), **stored}}},
                [done](std::expected<QByteArray, SupabaseError> body) {
                    if (!body)
                        return done(std::unexpected(body.error()));
                    const auto session = AuthRecords::readSession(*body);
                    if (!session)
                        return done(std::unexpected(unreadable(session.error())));
                    done(*session);
                });
    });
}

void SupabaseAuth::renew()
{
    m_renewing = true;
    const quint64 signOuts = m_signOuts;
    sendRenewal([this, signOuts](std::expected<AuthRecords::Session, SupabaseError> session) {
        if (signOuts != m_signOuts)
            return finishRenewal(std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn)));
        if (!session) {
            if (endsSession(session.error()))
                endSession();
            else
                qCWarning(lcSupabase) << "The session was not renewed:" << session.error().errorDescription();
            return finishRenewal(std::unexpected(session.error()));
        }
        adopt(*session, [this](const std::expected<void, SupabaseError>& adopted) {
            if (!adopted)
                return finishRenewal(std::unexpected(adopted.error()));
            if (!m_accessToken)
                return finishRenewal(std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn)));
            finishRenewal(*m_accessToken);
        });
    });
}

void SupabaseAuth::finishRenewal(const std::expected<QString, SupabaseError>& result)
{
    m_renewing = false;
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const auto& [context, done] : waiters)
        if (context)
            done(result);
}

bool SupabaseAuth::endedBy(const SupabaseError& error) const
{
    return m_phase.kind == Phase::Kind::failed && m_phase.message == sessionEndedText && endsSession(error);
}

QString SupabaseAuth::explain(const SupabaseError& error) const
{
    const QString described = error.errorDescription();
    if (!endedBy(error))
        return described;
    qCWarning(lcSupabase).noquote() << "A request failed as the session ended:" << described;
    return sessionEndedText;
}

void SupabaseAuth::endSession()
{
    qCWarning(lcSupabase) << "The backend refused the renewal; the session has ended";
    m_tokens.removeAccount(refreshTokenItem.toString(), this);
    setAccessToken(std::nullopt);
    setUserID(std::nullopt);
    m_expiresAt.reset();
    m_factorID.reset();
    setPhase(Phase{.kind = Phase::Kind::failed, .message = sessionEndedText});
}

void SupabaseAuth::refresh(const QObject* context, Done<std::pair<QString, QString>> done)
{
    const QPointer<const QObject> guard(context);
    const quint64 signOuts = m_signOuts;
    sendRenewal([this, guard, signOuts, done = std::move(done)](std::expected<AuthRecords::Session, SupabaseError> session) {
        if (!guard)
            return;
        if (signOuts != m_signOuts)
            return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn)));
        if (!session)
            return done(std::unexpected(session.error()));
        adopt(*session, [this, guard, pair = std::pair(session->accessToken.value_or(QString()),
                                                       session->refreshToken.value_or(QString())),
                         done](const std::expected<void, SupabaseError>& adopted) {
            if (!guard)
                return;
            if (!adopted)
                return done(std::unexpected(adopted.error()));
            if (m_phase.kind == Phase::Kind::needsCode)
                return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::needsCode)));
            done(pair);
        });
    });
}

void SupabaseAuth::signOut()
{
    ++m_signOuts;
    // Later keychain calls queue behind this one, so a renewal asked for
    // after it finds no token.
    m_tokens.removeAccount(refreshTokenItem.toString(), this);
    setAccessToken(std::nullopt);
    setUserID(std::nullopt);
    m_expiresAt.reset();
    m_factorID.reset();
    setPhase(Phase{.kind = Phase::Kind::signedOut});
}

std::optional<QString> SupabaseAuth::assuranceLevel(const QString& token)
{
    const QStringList pieces = token.split(u'.');
    if (pieces.size() != 3)
        return std::nullopt;
    QByteArray middle = pieces[1].toLatin1();
    middle.replace('-', '+').replace('_', '/');
    while (middle.size() % 4 != 0)
        middle.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(middle, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonValue aal = JsonReader::object(decoded.decoded).value_or(QJsonObject()).value(QStringLiteral("aal"));
    return aal.isString() ? std::optional(aal.toString()) : std::nullopt;
}

std::optional<QString> SupabaseAuth::factorNeedingCode(const QString& token, const QList<AuthRecords::Factor>& factors)
{
    if (assuranceLevel(token) == QStringLiteral("aal2"))
        return std::nullopt;
    for (const AuthRecords::Factor& factor : factors)
        if (factor.status == QStringLiteral("verified") && factor.factorType == QStringLiteral("totp"))
            return factor.id;
    return std::nullopt;
}

void SupabaseAuth::updateFactor(const QString& token, const QList<AuthRecords::Factor>& factors)
{
    m_factorID = factorNeedingCode(token, factors);
    if (m_phase.kind == Phase::Kind::needsCode && !m_factorID) {
        setPhase(Phase{.kind = Phase::Kind::signedIn, .email = m_phase.email});
    } else if (m_phase.kind == Phase::Kind::signedIn && m_factorID) {
        qCWarning(lcSupabase) << "The session needs its authenticator code";
        setPhase(Phase{.kind = Phase::Kind::needsCode, .email = m_phase.email});
    }
}

void SupabaseAuth::verifyCode(const QString& typed, const QObject* context, Done<void> done)
{
    QString digits;
    for (const QChar c : typed)
        if (c.isDigit())
            digits.append(c);
    if (m_phase.kind != Phase::Kind::needsCode || m_isVerifying)
        return done({});
    setVerifying(true);
    const QPointer<const QObject> guard(context);
    validToken(this, [this, digits, guard, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        const auto finish = [this, guard, done](std::expected<void, SupabaseError> result) {
            setVerifying(false);
            if (guard)
                done(std::move(result));
        };
        if (!token)
            return finish(std::unexpected(token.error()));
        verifyWithToken(digits, *token, finish);
    });
}

// A typed code checked with the session's token, as a recipe of named steps:
// the user's factor, read first when it is not known, its challenge, the
// code against the challenge, then the session that the verification gives.
// A refusal of the code reads as a rejected code.
class SupabaseAuth::CodeVerification : public StepRecipe<CodeVerification> {
public:
    void start()
    {
        if (m_auth.m_phase.kind != Phase::Kind::needsCode)
            return m_done({});
        if (!m_auth.m_factorID)
            return m_auth.request({.path = QStringLiteral("user"), .method = "GET", .bearer = m_token},
                                  next(&CodeVerification::userRead));
        m_factor = *m_auth.m_factorID;
        m_auth.request({.path = QStringLiteral("factors/%1/challenge").arg(m_factor),
                        .body = QList<std::pair<QString, QString>>{},
                        .bearer = m_token},
                       next(&CodeVerification::challenged));
    }

private:
    friend StepRecipe;

    CodeVerification(SupabaseAuth& auth, QString digits, QString token, Done<void> done)
        : StepRecipe(&auth), m_auth(auth), m_digits(std::move(digits)), m_token(std::move(token)),
          m_done(std::move(done))
    {}

    static SupabaseError codeFailure(const SupabaseError& error)
    {
        const bool refused = error.kind == SupabaseError::Kind::rejected && (error.status == 400 || error.status == 422);
        return refused ? SupabaseError::of(SupabaseError::Kind::codeRejected) : error;
    }

    void userRead(const std::expected<QByteArray, SupabaseError>& body)
    {
        if (!body)
            return m_done(std::unexpected(body.error()));
        const auto user = AuthRecords::readUser(*body);
        if (!user)
            return m_done(std::unexpected(unreadable(user.error())));
        m_auth.m_factorID = factorNeedingCode(m_token, user->factors);
        if (!m_auth.m_factorID) {
            m_auth.setPhase(Phase{.kind = Phase::Kind::signedIn, .email = m_auth.phaseEmail()});
            return m_done({});
        }
        start();
    }
    void challenged(const std::expected<QByteArray, SupabaseError>& body)
    {
        if (!body)
            return m_done(std::unexpected(codeFailure(body.error())));
        const auto challenge = AuthRecords::readChallenge(*body);
        if (!challenge)
            return m_done(std::unexpected(unreadable(challenge.error())));
        m_auth.request({.path = QStringLiteral("factors/%1/verify").arg(m_factor),
                        .body = QList<std::pair<QString, QString>>{{QStringLiteral("challenge_id"), challenge->id},
                                                                   {QStringLiteral("code"), m_digits}},
                        .bearer = m_token},
                       next(&CodeVerification::verified));
    }
    void verified(const std::expected<QByteArray, SupabaseError>& verified)
    {
        if (!verified)
            return m_done(std::unexpected(codeFailure(verified.error())));
        const auto session = AuthRecords::readSession(*verified);
        if (!session)
            return m_done(std::unexpected(unreadable(session.error())));
        m_auth.adopt(*session, next(&CodeVerification::adopted));
    }
    void adopted(const std::expected<void, SupabaseError>& adopted)
    {
        if (!adopted)
            return m_done(std::unexpected(codeFailure(adopted.error())));
        if (m_auth.m_factorID)
            return m_done(std::unexpected(SupabaseError::of(SupabaseError::Kind::needsCode)));
        m_auth.setPhase(Phase{.kind = Phase::Kind::signedIn, .email = m_auth.phaseEmail()});
        m_done({});
    }

    SupabaseAuth& m_auth;
    QString m_digits;
    QString m_token;
    Done<void> m_done;
    QString m_factor;
};

void SupabaseAuth::verifyWithToken(const QString& digits, const QString& token, Done<void> done)
{
    (void)CodeVerification::begin(&CodeVerification::start, *this, digits, token, std::move(done));
}

#include "moc_supabase_auth.cpp"
