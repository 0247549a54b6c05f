#include "forge/token_store.h"

#include "forge/secret_service_accounts.h"

#include "platform/log.h"
#include "platform/test_host.h"

#include <QStringDecoder>

TokenStore TokenStore::standard()
{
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

std::expected<void, KeychainError> TokenStore::save(const QString& secret, const QString& account) const
{
    return m_keychain.write(account, secret.toUtf8());
}

TokenStore::Lookup TokenStore::readFrom(const Keychain& keychain, const QString& account)
{
    const std::expected<QByteArray, KeychainError> data = keychain.read(account);
    if (!data) {
        if (data.error().kind() != KeychainError::Kind::notFound)
            return std::unexpected(data.error());
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString secret = decoder(*data);
    if (decoder.hasError())
        return std::nullopt;
    return secret;
}

TokenStore::Lookup TokenStore::lookup(const QString& account) const
{
    Lookup found = readFrom(m_keychain, account);
    if (!found || *found)
        return found;
    return moveFromFormerService(account);
}

std::optional<QString> TokenStore::read(const QString& account) const
{
    const Lookup found = lookup(account);
    if (!found) {
        qCWarning(lcKeychain) << "Could not read the token:" << found.error().message();
        return std::nullopt;
    }
    return *found;
}

std::optional<QString> TokenStore::moveFromFormerService(const QString& account) const
{
    if (!m_former)
        return std::nullopt;
    const Lookup former = readFrom(*m_former, account);
    if (!former)
        qCWarning(lcKeychain) << "Could not read the former service's token:" << former.error().message();
    if (!former || !*former)
        return std::nullopt;
    const QString& secret = **former;
    // A failed move leaves the former item, so the next read tries again.
    if (const auto saved = save(secret, account); !saved) {
        qCWarning(lcKeychain) << "Could not move" << account << ":" << saved.error().message();
        return secret;
    }
    if (const auto removed = m_former->remove(account); !removed)
        qCWarning(lcKeychain) << "Could not remove the moved" << account << ":" << removed.error().message();
    else
        qCInfo(lcKeychain) << "Moved" << account << "from the former service";
    return secret;
}

bool TokenStore::remove(Provider provider) const
{
    return removeAccount(accessTokenAccount(provider));
}

bool TokenStore::removeAccount(const QString& account) const
{
    return m_keychain.remove(account).has_value();
}

QStringList TokenStore::extraLogins() const
{
    const QString prefix = loginAccount(QString());
    QStringList logins;
    for (const QString& account : secretServiceAccounts(m_keychain.service()))
        if (account.startsWith(prefix))
            logins.append(account.sliced(prefix.size()));
    logins.sort();
    return logins;
}
