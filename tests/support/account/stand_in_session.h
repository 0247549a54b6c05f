#pragma once

#include "account/supabase_auth.h"
#include "forge/http_transport.h"
#include "support/account/account_stand_in.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"

#include <memory>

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
