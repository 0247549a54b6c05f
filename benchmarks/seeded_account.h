#pragma once

#include "account/supabase_auth.h"
#include "support/account/account_stand_in.h"
#include "support/waiting_tokens.h"

#include <QUuid>

#include <functional>
#include <memory>

// A signed-in account on the hosted account's stand-in for the benchmarks:
// one user whose rows `seed` writes, the refresh token in a keychain service
// of its own (removed at the end) and the session over it. `failure` says
// what went wrong when there is no session.
struct SeededAccount {
    using Seed = std::function<bool(AccountStandIn& standIn, const QByteArray& user)>;

    std::unique_ptr<AccountStandIn> standIn;
    Keychain keychain{Keychain::standardService() + u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    HTTPTransport transport;
    std::unique_ptr<SupabaseAuth> auth;
    QString failure;

    explicit SeededAccount(const Seed& seed)
    {
        auto made = AccountStandIn::create();
        if (!made) {
            failure = made.error();
            return;
        }
        standIn = std::move(*made);
        const QByteArray user = standIn->addUser(QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2"));
        if (!seed(*standIn, user) ||
            !WaitingTokens::save(TokenStore(keychain), QString::fromLatin1(standIn->refreshToken(user)),
                                 SupabaseAuth::refreshTokenItem.toString())) {
            failure = QStringLiteral("the account could not be seeded");
            return;
        }
        auth = std::make_unique<SupabaseAuth>(
            BackendConfig{.baseURL = standIn->baseAddress(), .anonKey = standIn->anonKey(), .siteURL = std::nullopt},
            TokenStore(keychain), transport, std::nullopt, SupabaseAuth::Options{.timeout = std::chrono::seconds(60)});
    }
    ~SeededAccount() { (void)keychain.remove(SupabaseAuth::refreshTokenItem.toString()); }
};
