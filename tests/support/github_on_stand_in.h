#pragma once

#include "forge/github_client.h"
#include "platform/http_transport.h"
#include "forge/sync_service.h"
#include "support/github_stand_in.h"

#include <memory>
#include <optional>

// A GitHub client signed in as "octo" on the stand-in, for code that takes a
// forge factory: it gives this client whatever the provider.
struct GitHubOnStandIn {
    GitHubOnStandIn() { github.addLogin(QStringLiteral("t-gh"), QStringLiteral("octo")); }

    SyncService::ForgeFactory factory() const
    {
        // The client lives as long as this; the pointers own nothing.
        return [this](Provider) { return std::shared_ptr<const Forge>(std::shared_ptr<void>(), &client); };
    }

    GitHubStandIn github;
    HTTPTransport transport;
    GitHubClient client{transport, TokenStore::known(QStringLiteral("t-gh")), github.baseAddress()};
};
