#pragma once

#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "support/account/account_stand_in.h"
#include "support/account/signed_tokens.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"

#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

// The account's session and client against the stand-in backend, with the
// refresh token in a keychain service of the test's own and a clock the test
// moves by hand.
class AccountFixture : public testing::Test {
protected:
    static constexpr const char* email = "ada@example.com";
    static constexpr const char* password = "hunter2 hunter2";

    void SetUp() override
    {
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto made = AccountStandIn::create();
        ASSERT_TRUE(made) << made.error().toStdString();
        standIn = std::move(*made);
        userID = standIn->addUser(QString::fromLatin1(email), QString::fromLatin1(password));
    }

    BackendConfig config() const
    {
        return {.baseURL = standIn->baseAddress(), .anonKey = standIn->anonKey(), .siteURL = standIn->baseAddress()};
    }

    std::unique_ptr<SupabaseAuth> makeAuth(std::optional<QString> remembered = std::nullopt)
    {
        return std::make_unique<SupabaseAuth>(
            config(), TokenStore(keychain), transport, std::move(remembered),
            SupabaseAuth::Options{.timeout = std::chrono::seconds(2), .clock = [this] { return now; }});
    }

    // A session signed in with the password, and a code when one is asked.
    std::unique_ptr<SupabaseAuth> signedIn()
    {
        auto auth = makeAuth();
        auth->signIn(QString::fromLatin1(email), QString::fromLatin1(password));
        EXPECT_TRUE(waitUntil([&] { return auth->phase().kind != SupabaseAuth::Phase::Kind::signingIn; }));
        return auth;
    }

    // Another person of the same backend, signed in with a session of their
    // own whose refresh token lives in `theirs`.
    struct SignedInPerson {
        QByteArray id;
        std::unique_ptr<SupabaseAuth> auth;
    };
    SignedInPerson anotherPerson(const QString& email, const Keychain& theirs)
    {
        SignedInPerson person{
            .id = standIn->addUser(email, QString::fromLatin1(password)),
            .auth = std::make_unique<SupabaseAuth>(
                config(), TokenStore(theirs), transport, std::nullopt,
                SupabaseAuth::Options{.timeout = std::chrono::seconds(2), .clock = [this] { return now; }})};
        person.auth->signIn(email, QString::fromLatin1(password));
        EXPECT_TRUE(waitUntil([&] { return person.auth->phase().kind != SupabaseAuth::Phase::Kind::signingIn; }));
        EXPECT_EQ(person.auth->phase().kind, SupabaseAuth::Phase::Kind::signedIn);
        return person;
    }

    // Runs an operation that reports through a Done and waits for its answer.
    template <typename T, typename Start> std::expected<T, SupabaseError> await(Start start)
    {
        std::optional<std::expected<T, SupabaseError>> result;
        QObject context;
        start(&context, [&](std::expected<T, SupabaseError> answer) { result = std::move(answer); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::unexpected(SupabaseError::of(SupabaseError::Kind::noSession)));
    }

    std::expected<QString, SupabaseError> bearer(SupabaseAuth& auth)
    {
        return await<QString>([&](QObject* context, auto done) { auth.bearerToken(context, done); });
    }

    std::optional<QString> storedRefreshToken() const
    {
        return WaitingTokens::read(TokenStore(keychain), SupabaseAuth::refreshTokenItem.toString());
    }

    // The requests to paths that start with `prefix`, in order.
    QList<LoopbackHttpServer::Request> requestsTo(const QByteArray& prefix) const
    {
        QList<LoopbackHttpServer::Request> found;
        for (const auto& request : standIn->requests())
            if (request.path().startsWith(prefix))
                found.append(request);
        return found;
    }

    // The session is ended elsewhere, as a sign-out on another computer
    // ends it: its access token has run out, and the backend renews it no more.
    void endSessionElsewhere()
    {
        now = now.addSecs(2 * 3600);
        ASSERT_TRUE(standIn->database().value("delete from auth.refresh_tokens"));
    }

    QDateTime now = QDateTime::currentDateTimeUtc();
    Keychain keychain = freshTestKeychain();
    HTTPTransport transport;
    std::unique_ptr<AccountStandIn> standIn;
    QByteArray userID;
};

// A signed-in session and a client over it, for the account's operations.
class SignedInAccount : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auth = signedIn();
        ASSERT_EQ(auth->phase().kind, SupabaseAuth::Phase::Kind::signedIn);
        client = std::make_unique<TavrinClient>(*auth, transport);
        account = QUuid::fromString(QString::fromLatin1(userID));
    }

    // A client operation that ends in a Done, run to its answer.
    template <typename T, typename Operation> std::expected<T, SupabaseError> run(Operation operation)
    {
        return await<T>([&](QObject* context, auto done) { operation(*client, context, done); });
    }

    // The JSON body of each request to paths starting with `prefix`.
    QList<QJsonValue> bodiesTo(const QByteArray& prefix) const
    {
        QList<QJsonValue> bodies;
        for (const auto& request : requestsTo(prefix))
            bodies.append(request.body.isEmpty() ? QJsonValue() : QJsonValue::fromVariant(QJsonDocument::fromJson(request.body).toVariant()));
        return bodies;
    }

    std::unique_ptr<SupabaseAuth> auth;
    std::unique_ptr<TavrinClient> client;
    QUuid account;
};
