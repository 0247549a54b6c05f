#pragma once

#include "model/provider.h"
#include "platform/keychain.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

// The app's secrets in the desktop's keychain, each item named by an account
// string: the forges' access tokens ("github-access-token",
// "gitlab-access-token") and the tokens of further GitHub logins
// ("github-login:" and the login). Items kept under the former service move to
// the current one on their first read; under the test host there is no former
// service, so tests never touch the user's items. Secrets never reach the log.
class TokenStore {
public:
    // An account's secret, none when the keychain holds no item for it, or
    // the keychain's failure to answer, which the user must be told of.
    using Lookup = std::expected<std::optional<QString>, KeychainError>;
    using LookupDone = std::function<void(Lookup)>;
    // Where a forge client takes its token at the start of every request:
    // answered on the context's thread, unless the context is gone by then.
    using Source = std::function<void(const QObject* context, LookupDone done)>;

    // The keychain items of the app's earlier name.
    static constexpr QStringView formerService = u"com.brindlecove.TavrBench";

    // The app's own service, with the former one outside the test host.
    static TokenStore standard();

    explicit TokenStore(Keychain keychain, std::optional<Keychain> former = std::nullopt);

    static QString accessTokenAccount(Provider provider);
    static QString loginAccount(const QString& login);

    // Replaces any item of that account, answered on `context`'s thread. A
    // refusal is the caller's to show; there is no other place a secret is
    // kept.
    void save(const QString& secret, const QString& account, const QObject* context, Keychain::Done<void> done) const;
    // The secret of that account, moved from the former service when only
    // that holds it, or the keychain's failure other than a missing item;
    // answered on `context`'s thread, unless the context is gone by then.
    void lookup(const QString& account, const QObject* context, LookupDone done) const;
    // That account's token, read afresh without waiting at every request.
    Source source(const QString& account) const;
    // A token already read, for a client that must use that one.
    static Source known(const QString& token);
    // Removes that account's item without waiting; a failure is logged.
    void removeAccount(const QString& account, const QObject* context) const;
    // The further GitHub logins that have an item, in ascending order,
    // answered on `context`'s thread. Items under the former service are not
    // listed.
    void extraLogins(const QObject* context, std::function<void(QStringList)> done) const;

private:
    class FormerMove;

    static Lookup secretOf(const std::expected<QByteArray, KeychainError>& data);
    void moveFromFormerService(const QString& account, const QObject* context, LookupDone done) const;

    Keychain m_keychain;
    std::optional<Keychain> m_former;
};
