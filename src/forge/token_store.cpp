/*
 * Keeps tokens as keychain items and hands them to callers through callbacks. A lookup reads the
 * current service first and turns to the former one only when that read yields no secret; a token
 * found there is copied over by a chain of steps that each start the next. Every result passes
 * through one conversion that separates a secret, an absent one and a keychain failure. Callbacks
 * hold copies of the store, so they do not rely on the store that started them.
 */
#include "forge/token_store.h"

#include "forge/secret_service_accounts.h"

#include "platform/log.h"
#include "platform/step_recipe.h"
#include "platform/test_host.h"

#include <QStringDecoder>

TokenStore TokenStore::standard()
{
    // With no former keychain under the test host, a missing item is simply answered as absent and
    // no move begins.
    return TokenStore(Keychain(),
                      TestHost::isRunning() ? std::nullopt : std::optional(Keychain(formerService.toString())));
}

TokenStore::TokenStore(Keychain keychain, std::optional<Keychain> former)
    : m_keychain(std::move(keychain)), m_former(std::move(former))
{}

QString TokenStore::accessTokenAccount(Provider provider)
{
    return rawText(provider) + QStringLiteral("-access-token");
}

QString TokenStore::loginAccount(const QString& login)
{
    return QStringLiteral("github-login:") + login;
}

void TokenStore::save(const QString& secret, const QString& account, const QObject* context,
                      Keychain::Done<void> done) const
{
    m_keychain.write(account, secret.toUtf8(), context, std::move(done));
}

// Sorts a keychain answer into three outcomes. A missing item is an ordinary "none", while another
// kind of failure is passed on as an error, so callers must test the outer result before looking
// at the optional inside.
TokenStore::Lookup TokenStore::secretOf(const std::expected<QByteArray, KeychainError>& data)
{
    if (!data) {
        if (data.error().kind() != KeychainError::Kind::notFound)
            return std::unexpected(data.error());
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString secret = decoder(*data);
    // Bytes that are not valid UTF-8 count as no secret, not as a failure, so `lookup` goes on to
    // the former service for them too.
    if (decoder.hasError())
        return std::nullopt;
    return secret;
}

void TokenStore::lookup(const QString& account, const QObject* context, LookupDone done) const
{
    m_keychain.read(account, context,
                    [store = *this, account, context, done = std::move(done)](const std::expected<QByteArray, KeychainError>& data) {
                        Lookup found = secretOf(data);
                        // Both a failure and a found secret end the lookup here. Only a successful
                        // answer without a secret reaches the former service, so a keychain that
                        // cannot answer never triggers a move.
                        if (!found || *found)
                            return done(std::move(found));
                        store.moveFromFormerService(account, context, done);
                    });
}

TokenStore::Source TokenStore::source(const QString& account) const
{
    // The source captures the store and account by value, so a client may keep it longer than the
    // store it came from. Each call runs a new lookup, which picks up a token saved in the
    // meantime.
    return [store = *this, account](const QObject* context, LookupDone done) {
        store.lookup(account, context, std::move(done));
    };
}

TokenStore::Source TokenStore::known(const QString& token)
{
    // Calls `done` before returning and touches no keychain; the context is not used.
    return [token](const QObject*, const LookupDone& done) { done(token); };
}

// An account's token moved from the former service, as a recipe of named
// steps: read it there, save it under the current service, then remove it
// there. The token is answered once it is read and saved, or read and not
// saved: a failed save leaves the former item, so the next read tries again.
// The removal's outcome is only logged.
class TokenStore::FormerMove : public StepRecipe<FormerMove> {
public:
    // Dereferences `m_former` unchecked: `moveFromFormerService` begins the recipe only when there
    // is one.
    void read() { m_store.m_former->read(m_account, context(), next(&FormerMove::formerRead)); }

private:
    friend StepRecipe;

    FormerMove(TokenStore store, QString account, const QObject* context, LookupDone done)
        : StepRecipe(context), m_store(std::move(store)), m_account(std::move(account)), m_done(std::move(done))
    {}

    void formerRead(const std::expected<QByteArray, KeychainError>& data)
    {
        const Lookup former = secretOf(data);
        if (!former)
            qCWarning(lcKeychain) << "Could not read the former service's token:" << former.error().message();
        // A failed read of the former service is logged above and then answered as "none", so the
        // caller sees a missing token and not an error.
        if (!former || !*former)
            return m_done(std::nullopt);
        // Kept in a member because the answer is given in `saved`, a later step.
        m_secret = **former;
        m_store.save(m_secret, m_account, context(), next(&FormerMove::saved));
    }
    void saved(const std::expected<void, KeychainError>& saved)
    {
        if (!saved) {
            qCWarning(lcKeychain) << "Could not move" << m_account << ":" << saved.error().message();
            return m_done(m_secret);
        }
        // Reached only after a successful save, so the former item is not removed before the
        // current service holds the token. The answer does not wait for the removal.
        m_store.m_former->remove(m_account, context(), next(&FormerMove::removed));
        m_done(m_secret);
    }
    void removed(const std::expected<void, KeychainError>& removed)
    {
        if (!removed)
            qCWarning(lcKeychain) << "Could not remove the moved" << m_account << ":" << removed.error().message();
        else
            qCInfo(lcKeychain) << "Moved" << m_account << "from the former service";
    }

    TokenStore m_store;
    QString m_account;
    LookupDone m_done;
    QString m_secret;
};

void TokenStore::moveFromFormerService(const QString& account, const QObject* context, LookupDone done) const
{
    if (!m_former)
        return done(std::nullopt);
    (void)FormerMove::begin(&FormerMove::read, *this, account, context, std::move(done));
}

void TokenStore::removeAccount(const QString& account, const QObject* context) const
{
    m_keychain.remove(account, context, [account](const std::expected<void, KeychainError>& removed) {
        if (!removed)
            qCWarning(lcKeychain) << "Could not remove" << account << ":" << removed.error().message();
    });
}

void TokenStore::extraLogins(const QObject* context, std::function<void(QStringList)> done) const
{
    secretServiceAccounts(m_keychain.service(), context, [done = std::move(done)](const QStringList& accounts) {
        // Taking the prefix from `loginAccount` keeps it in step with the names used for saving:
        // "github-login:ada" gives "ada", while "github-access-token" is passed over.
        const QString prefix = loginAccount(QString());
        QStringList logins;
        for (const QString& account : accounts)
            if (account.startsWith(prefix))
                logins.append(account.sliced(prefix.size()));
        // The default sort is case-sensitive, so "Zed" comes before "ada".
        logins.sort();
        done(logins);
    });
}
