#pragma once

#include "account/supabase_auth.h"
#include "platform/http_transport.h"
#include "support/account/account_stand_in.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

// A stand-in for one test, once the Secret Service that keeps the sessions'
// tokens is there: none when the test is skipped for want of it, or when the
// stand-in could not start, which is told as a failure.
inline std::unique_ptr<AccountStandIn> standInForTest()
{
    requireSecretService();
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure())
        return nullptr;
    auto made = AccountStandIn::create();
    EXPECT_TRUE(made) << (made ? std::string() : made.error().toStdString());
    return made ? std::move(*made) : nullptr;
}

// The app's own session against the account's stand-in, its refresh token
// kept in a keychain of the test's own; it starts signed out.
inline std::unique_ptr<SupabaseAuth> standInSession(const AccountStandIn& backend, HTTPTransport& transport)
{
    return std::make_unique<SupabaseAuth>(
        BackendConfig{.baseURL = backend.baseAddress(), .anonKey = backend.anonKey(), .siteURL = backend.baseAddress()},
        TokenStore(freshTestKeychain()), transport, std::nullopt);
}

// Signs in with the password as the settings do, and waits for the answer:
// whether the session is signed in.
inline bool signInAndWait(SupabaseAuth& auth, const QString& email, const QString& password)
{
    auth.signIn(email, password);
    return waitUntil([&] { return auth.phase().kind != SupabaseAuth::Phase::Kind::signingIn; }) &&
           auth.phase().kind == SupabaseAuth::Phase::Kind::signedIn;
}
