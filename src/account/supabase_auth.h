#pragma once

#include "account/auth_records.h"
#include "account/backend_config.h"
#include "account/supabase_error.h"
#include "platform/http_transport.h"
#include "forge/token_store.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

// The app's one session with the hosted backend. It signs in with e-mail and
// password (and an authenticator code when the account asks for one), keeps
// the session alive with a refresh token that only the keychain holds, and
// hands a current access token to every client of the backend. Any number of
// callers that need a fresh token at once share one renewal; the session ends
// only when the backend refuses the renewal with a 4xx other than 429, never
// on a network failure. Tokens go only to the configured addresses, never
// into a query, the log or an error's text. The keychain is never waited on:
// the stored session is looked for when the session is made, which says
// signingIn until the keychain answers, and callers that want a token before
// then wait for that answer. Use on the interface thread.
class SupabaseAuth : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { needsCode, signedIn, failed, signedOut, signingIn };
        Kind kind = Kind::signedOut;
        // With needsCode and signedIn.
        std::optional<QString> email;
        // With failed: shown unchanged.
        QString message;

        bool operator==(const Phase&) const = default;
    };
    template <typename T> using Done = std::function<void(std::expected<T, SupabaseError>)>;
    using Clock = std::function<QDateTime()>;

    struct Options {
        std::chrono::milliseconds timeout = std::chrono::seconds(60);
        // Tests move time on by hand.
        Clock clock = [] { return QDateTime::currentDateTimeUtc(); };
    };

    // The keychain item of the refresh token.
    static constexpr QStringView refreshTokenItem = u"supabase-refresh-token";

    SupabaseAuth(BackendConfig config, TokenStore tokens, HTTPTransport& transport,
                 std::optional<QString> rememberedEmail, Options options, QObject* parent = nullptr);
    SupabaseAuth(BackendConfig config, TokenStore tokens, HTTPTransport& transport,
                 std::optional<QString> rememberedEmail, QObject* parent = nullptr)
        : SupabaseAuth(std::move(config), std::move(tokens), transport, std::move(rememberedEmail), Options{}, parent)
    {
    }

    const Phase& phase() const { return m_phase; }
    // A backend client told that the second factor is missing moves
    // signedIn to needsCode through this.
    void setPhase(const Phase& phase);
    const std::optional<QString>& accessToken() const { return m_accessToken; }
    const std::optional<QString>& userID() const { return m_userID; }
    const std::optional<QDateTime>& expiresAt() const { return m_expiresAt; }
    bool isVerifying() const { return m_isVerifying; }
    const BackendConfig& config() const { return m_config; }
    HTTPTransport& transport() const { return *m_transport; }
    std::chrono::milliseconds timeout() const { return m_options.timeout; }

    // The outcome is the new phase.
    void signIn(const QString& email, const QString& password);
    // Checks the digits of what was typed. Does nothing unless a code is due.
    void verifyCode(const QString& typed, const QObject* context, Done<void> done);
    // A token with more than 60 seconds left, renewed for this call if need be.
    void bearerToken(const QObject* context, Done<QString> done);
    // The sentence a screen shows for a request of this session that failed
    // with `error`: when the backend's refusal ended the session, the
    // session's ending and what to do about it, not the backend's words
    // (which go to the log); otherwise the error's own sentence.
    QString explain(const SupabaseError& error) const;
    // Whether `error` is the backend's refusal that ended this session.
    bool endedBy(const SupabaseError& error) const;
    // Renews at once, outside the shared renewal: the access and refresh
    // tokens of the reply. A refusal leaves the session as it was.
    void refresh(const QObject* context, Done<std::pair<QString, QString>> done);
    void signOut();

    // The "aal" claim of an access token.
    static std::optional<QString> assuranceLevel(const QString& token);
    // The first verified TOTP factor, unless the token is already at "aal2".
    static std::optional<QString> factorNeedingCode(const QString& token, const QList<AuthRecords::Factor>& factors);

Q_SIGNALS:
    void phaseChanged();
    void isVerifyingChanged();

private:
    class CodeVerification;

    struct AuthRequest {
        QString path;
        QByteArray method = "POST";
        std::optional<QString> grantType;
        // Members of a JSON object of strings; none sends no body.
        std::optional<QList<std::pair<QString, QString>>> body;
        std::optional<QString> bearer;
    };
    using Waiter = std::pair<QPointer<const QObject>, Done<QString>>;

    // Sends through the auth service's frame; the body of a 2xx reply.
    void request(const AuthRequest& request, Done<QByteArray> done);
    // Looks for the stored session: signedIn with the remembered e-mail when
    // the keychain holds a refresh token, else signedOut.
    void restore(std::optional<QString> rememberedEmail);
    // Applies a session reply; done once the keychain holds its refresh token.
    void adopt(const AuthRecords::Session& session, Done<void> done);
    void validToken(const QObject* context, Done<QString> done);
    void renew();
    void finishRenewal(const std::expected<QString, SupabaseError>& result);
    // Reads the refresh token and sends the renewal grant.
    void sendRenewal(Done<AuthRecords::Session> done);
    void updateFactor(const QString& token, const QList<AuthRecords::Factor>& factors);
    void endSession();
    void verifyWithToken(const QString& digits, const QString& token, Done<void> done);
    void setAccessToken(const std::optional<QString>& token);
    void setUserID(const std::optional<QString>& id);
    void setVerifying(bool verifying);
    // The e-mail the phase carries when it is needsCode or signedIn.
    std::optional<QString> phaseEmail() const;

    BackendConfig m_config;
    TokenStore m_tokens;
    QPointer<HTTPTransport> m_transport;
    Options m_options;
    Phase m_phase;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_userID;
    std::optional<QDateTime> m_expiresAt;
    std::optional<QString> m_factorID;
    bool m_isVerifying = false;
    // Callers waiting for the renewal in flight; empty when there is none.
    QList<Waiter> m_waiters;
    bool m_renewing = false;
    // The keychain has not yet said whether a session is stored.
    bool m_restoring = false;
    // Counts sign-outs, so a renewal answered after one does not bring the
    // session back.
    quint64 m_signOuts = 0;
};
