#pragma once

#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "support/account/account_stand_in.h"
#include "support/account/signed_tokens.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"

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
        return TokenStore(keychain).read(SupabaseAuth::refreshTokenItem.toString());
    }

    QDateTime now = QDateTime::currentDateTimeUtc();
    Keychain keychain = freshTestKeychain();
    HTTPTransport transport;
    std::unique_ptr<AccountStandIn> standIn;
    QByteArray userID;
};

// A session signed in with the password and a client over it.
class SignedInFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auth = signedIn();
        client = std::make_unique<TavrinClient>(*auth, transport);
    }

    std::unique_ptr<SupabaseAuth> auth;
    std::unique_ptr<TavrinClient> client;
};
