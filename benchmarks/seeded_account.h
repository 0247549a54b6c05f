#pragma once

#include "account/supabase_auth.h"
#include "support/account/account_stand_in.h"
#include "support/waiting_tokens.h"

#include <QThread>
#include <QUuid>

#include <functional>
#include <memory>

// A signed-in account on the hosted account's stand-in for the benchmarks:
// one user whose rows `seed` writes, the refresh token in a keychain service
// of its own (removed at the end) and the session over it. `failure` says
// what went wrong when there is no session.
struct SeededAccount {
    using Seed = std::function<bool(AccountStandIn& standIn, const QByteArray& user)>;
    // Where the stand-in answers: on this thread, as the tests have it, or on
    // a thread of its own, as a backend on another machine would, so that the
    // work of answering holds nothing of this one. The seed runs on the
    // stand-in's thread, before the first request.
    enum class Serving { here, apart };

    std::unique_ptr<QThread> servingThread;
    std::unique_ptr<QObject> servingContext;
    std::unique_ptr<AccountStandIn> standIn;
    Keychain keychain{Keychain::standardService() + u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    HTTPTransport transport;
    std::unique_ptr<SupabaseAuth> auth;
    QString failure;

    explicit SeededAccount(const Seed& seed, Serving serving = Serving::here)
    {
        std::expected<std::unique_ptr<AccountStandIn>, QString> made = std::unexpected(QString());
        switch (serving) {
        case Serving::here:
            made = AccountStandIn::create();
            break;
        case Serving::apart:
            servingThread = std::make_unique<QThread>();
            servingContext = std::make_unique<QObject>();
            servingContext->moveToThread(servingThread.get());
            servingThread->start();
            QMetaObject::invokeMethod(
                servingContext.get(), [&made] { made = AccountStandIn::create(); }, Qt::BlockingQueuedConnection);
            break;
        }
        if (!made) {
            failure = made.error();
            return;
        }
        standIn = std::move(*made);
        // The stand-in's database connection is read by its own thread's
        // notifiers, so the seed's queries go there too: two threads on one
        // connection can take each other's results.
        QByteArray refreshToken;
        bool seeded = false;
        const auto seedAccount = [&] {
            const QByteArray user =
                standIn->addUser(QStringLiteral("ada@example.com"), QStringLiteral("hunter2 hunter2"));
            seeded = seed(*standIn, user);
            refreshToken = standIn->refreshToken(user);
        };
        if (servingContext)
            QMetaObject::invokeMethod(servingContext.get(), seedAccount, Qt::BlockingQueuedConnection);
        else
            seedAccount();
        if (!seeded || !WaitingTokens::save(TokenStore(keychain), QString::fromLatin1(refreshToken),
                                            SupabaseAuth::refreshTokenItem.toString())) {
            failure = QStringLiteral("the account could not be seeded");
            return;
        }
        auth = std::make_unique<SupabaseAuth>(
            BackendConfig{.baseURL = standIn->baseAddress(), .anonKey = standIn->anonKey(), .siteURL = std::nullopt},
            TokenStore(keychain), transport, std::nullopt, SupabaseAuth::Options{.timeout = std::chrono::seconds(60)});
    }
    ~SeededAccount()
    {
        (void)keychain.remove(SupabaseAuth::refreshTokenItem.toString());
        if (!servingThread)
            return;
        // The stand-in's sockets and notifiers belong to its thread.
        QMetaObject::invokeMethod(
            servingContext.get(), [this] { standIn.reset(); }, Qt::BlockingQueuedConnection);
        servingThread->quit();
        servingThread->wait();
    }
};
