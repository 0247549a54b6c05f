#pragma once

#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "forge/token_store.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/http_transport.h"
#include "support/github_stand_in.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"

#include <memory>

// The app's forge services against the GitHub stand-in: the settings point
// GitHub's API at it, requests go through a transport of their own and the
// tokens live in a keychain service of the test's own. Needs the Secret
// Service (see requireSecretService).
struct StandInForges {
    explicit StandInForges(Defaults& defaults)
    {
        defaults.setString(DefaultsKeys::githubAPIURL, github.baseAddress().toString());
        services = std::make_unique<ForgeServices>(defaults, transport, tokens);
    }

    // Signs `login` in as the main GitHub login with `token`.
    void signIn(const QString& token, const QString& login)
    {
        github.addLogin(token, login);
        (void)WaitingTokens::save(tokens, token, TokenStore::accessTokenAccount(Provider::github));
    }

    // Makes the sign-in controllers and waits until they have the keychain's
    // answer, as a user's app has long before anyone acts on it.
    [[nodiscard]] bool readSignIns()
    {
        auto read = std::make_shared<bool>(false);
        services->auth().whenRead(services.get(), [read] { *read = true; });
        return waitUntil([read] { return *read; });
    }

    GitHubStandIn github;
    HTTPTransport transport;
    TokenStore tokens{freshTestKeychain()};
    std::unique_ptr<ForgeServices> services;
};
