#pragma once

#include "forge/gitlab_client.h"
#include "platform/http_transport.h"
#include "forge/token_store.h"

#include "forge_call.h"
#include "forge_printers.h"
#include "support/gitlab_stand_in.h"
#include "support/secret_service_test.h"

// A GitLab client against the REST stand-in, with a keychain service of its
// own for the token a renewal saves. The user "octo" signs in with "t-gl".
class GitLabFixture : public SecretServiceTest {
protected:
    GitLabFixture() { gitlab.addToken(QStringLiteral("t-gl"), QStringLiteral("octo")); }
    template <typename T> Forge::Result<T> call(const std::function<void(const QObject*, Forge::Done<T>)>& operation)
    {
        return forgeCall<T>(operation);
    }
    Forge::Result<std::optional<QString>> login(const GitLabClient& through)
    {
        return call<std::optional<QString>>([&](const QObject* c, auto done) { through.login(c, std::move(done)); });
    }
    Forge::Result<std::optional<QString>> login() { return login(client); }
    // A client like `client` that meets a 401 with `renewal`.
    GitLabClient renewingClient(GitLabClient::Renewal renewal)
    {
        return GitLabClient(
            transport, [this](const QObject*, const TokenStore::LookupDone& done) { done(token); },
            gitlab.baseAddress(), store, std::move(renewal));
    }
    // A project of the stand-in named by the slug.
    GitLabStandIn::Project& addProject(qint64 id, const RepoSlug& slug)
    {
        gitlab.addProject({.record = GitLabStandIn::projectRecord(id, slug.text())});
        return gitlab.project(slug.text());
    }

    GitLabStandIn gitlab;
    HTTPTransport transport;
    std::optional<QString> token = QStringLiteral("t-gl");
    TokenStore store{keychain};
    GitLabClient client = renewingClient({});
    const RepoSlug slug{QStringLiteral("acme"), QStringLiteral("web-app")};
};
