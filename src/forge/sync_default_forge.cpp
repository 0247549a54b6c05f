#include "forge/github_client.h"
#include "forge/github_reach.h"
#include "forge/github_router.h"
#include "forge/gitlab_client.h"
#include "platform/http_transport.h"
#include "forge/sync_service.h"
#include "forge/token_store.h"
#include "platform/defaults.h"

SyncService::ForgeFactory SyncService::defaultForge(HTTPTransport& transport, Defaults& defaults, TokenStore tokens,
                                                    AuthorizedRequest::Renewal gitLabRenewal)
{
    return [&transport, &defaults, tokens = std::move(tokens),
            gitLabRenewal = std::move(gitLabRenewal)](Provider provider) -> std::shared_ptr<const Forge> {
        switch (provider) {
        case Provider::github:
            return std::make_shared<GitHubRouter>(
                [&transport, tokens, apiBase = GitHubClient::apiBaseAddress(defaults)](
                    const QObject* context, GitHubRouter::LoginsDone done) {
                    GitHubRouter::defaultLogins(transport, tokens, apiBase, context, std::move(done));
                },
                GitHubReach(defaults));
        case Provider::gitlab:
            return std::make_shared<GitLabClient>(transport, GitLabClient::savedToken(tokens),
                                                  GitLabClient::hostAddress(defaults), tokens, gitLabRenewal);
        }
        return nullptr;
    };
}
