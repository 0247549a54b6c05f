#pragma once

#include "forge/token_store.h"
#include "support/wait_until.h"

#include <QCoreApplication>

// The token store's answers waited for, so that a test can put tokens in the
// keychain before it acts and check them after; the app itself never waits.
namespace WaitingTokens {

// Replaces any item of that account.
inline std::expected<void, KeychainError> save(const TokenStore& tokens, const QString& secret, const QString& account)
{
    return Keychain::waitFor<void>([&](const QObject* context, Keychain::Done<void> done) {
        tokens.save(secret, account, context, std::move(done));
    });
}

// The secret of that account, or the keychain's failure to answer.
inline TokenStore::Lookup lookup(const TokenStore& tokens, const QString& account)
{
    return Keychain::waitFor<std::optional<QString>>(
        [&](const QObject* context, TokenStore::LookupDone done) { tokens.lookup(account, context, std::move(done)); });
}

// As `lookup`, absent on a failure too.
inline std::optional<QString> read(const TokenStore& tokens, const QString& account)
{
    return lookup(tokens, account).value_or(std::nullopt);
}

inline std::optional<QString> accessToken(const TokenStore& tokens, Provider provider)
{
    return read(tokens, TokenStore::accessTokenAccount(provider));
}

inline std::optional<QString> loginToken(const TokenStore& tokens, const QString& login)
{
    return read(tokens, TokenStore::loginAccount(login));
}

// True once a read finds that account's item gone.
inline bool removeAccount(const TokenStore& tokens, const QString& account)
{
    tokens.removeAccount(account, QCoreApplication::instance());
    return waitUntil([&] {
        const TokenStore::Lookup found = lookup(tokens, account);
        return found && !*found;
    });
}

// True once a read finds the provider's access token gone.
inline bool remove(const TokenStore& tokens, Provider provider)
{
    return removeAccount(tokens, TokenStore::accessTokenAccount(provider));
}

// The further GitHub logins that have an item, in ascending order.
inline QStringList extraLogins(const TokenStore& tokens)
{
    return waitForAnswer<QStringList>(
               [&](const QObject* context, std::function<void(QStringList)> done) {
                   tokens.extraLogins(context, std::move(done));
               },
               Keychain::answerLimit)
        .value_or(QStringList{});
}

} // namespace WaitingTokens
