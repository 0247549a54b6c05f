#pragma once

#include "project_screen_fixture.h"

#include "forge/github_client.h"
#include "forge/github_reach.h"
#include "forge/github_router.h"
#include "forge/gitlab_client.h"
#include "platform/http_transport.h"
#include "forge/token_store.h"
#include "model/remote_source.h"
#include "project/new_change_flow.h"
#include "project/repo_picker_state.h"
#include "support/github_stand_in.h"
#include "support/gitlab_stand_in.h"

#include <QSet>

// The forges of the two modals against the stand-ins: GitHub with the main
// login "mona" and the further login "bea", GitLab with the user "octo". The
// forges are the app's own clients over loopback.
struct ForgeStandIns {
    explicit ForgeStandIns(Defaults& settings) : defaults(settings)
    {
        // These tokens are the ones that `forge` gives its clients. A token changed in one place
        // alone would no longer lead to its user.
        github.addLogin(QStringLiteral("t-main"), QStringLiteral("mona"));
        github.addLogin(QStringLiteral("t-bea"), QStringLiteral("bea"));
        gitlab.addToken(QStringLiteral("t-gl"), QStringLiteral("octo"));
    }

    // Each call builds a new client, so callers share the servers but not a client object. A
    // provider other than GitLab gets the GitHub router.
    std::shared_ptr<const Forge> forge(Provider provider)
    {
        if (provider == Provider::gitlab)
            return std::make_shared<GitLabClient>(
                transport, TokenStore::known(QStringLiteral("t-gl")), gitlab.baseAddress(), tokens);
        const auto login = [this](const char* token) {
            return std::make_shared<GitHubClient>(
                transport, TokenStore::known(QString::fromLatin1(token)), github.baseAddress());
        };
        // The main login is the entry without a name; a further login carries its own.
        const QList<GitHubRouter::Login> logins{{std::nullopt, login("t-main")},
                                                {QStringLiteral("bea"), login("t-bea")}};
        // The list is captured by value because the router outlives this call. `done` runs at
        // once, before the callback returns.
        return std::make_shared<GitHubRouter>(
            [logins](const QObject*, const GitHubRouter::LoginsDone& done) { done(logins); }, GitHubReach(defaults));
    }

    RepoPickerState::Sources pickerSources()
    {
        // The set is looked up at each question, so a test can sign a provider out by removing it
        // from `signedIn`.
        return {.signedIn = [this](Provider provider) { return signedIn.contains(provider); },
                .forge = [this](Provider provider) { return forge(provider); }};
    }

    NewChangeFlow::Services changeServices()
    {
        // Answers at once with no tokens, so a flow that asks for them is not left waiting.
        return {.forge = [this](Provider provider) { return forge(provider); },
                .pushTokens = [](const RemoteSource*, const QObject*, const std::function<void(QStringList)>& done) { done({}); }};
    }

    Defaults& defaults;
    // Both providers start signed in.
    QSet<Provider> signedIn{Provider::github, Provider::gitlab};
    GitHubStandIn github;
    GitLabStandIn gitlab;
    HTTPTransport transport;
    // Only a GitLab token renewal would write here, and none happens.
    TokenStore tokens{Keychain(QStringLiteral("com.brindlecove.Tavrin.tests.forge-modals"))};
};

// A project of the store tied to a repository.
inline Project* linkedProject(ModelContext& context, const QString& name, const QString& owner, const QString& repo,
                              Provider provider = Provider::github, const QString& nodeID = {})
{
    auto* project = context.insert(ModelObject::make<Project>(
        name, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    // The remote is a model object of its own, so it has to be inserted in the context as well.
    project->setRemote(context.insert(ModelObject::make<RemoteSource>(owner, repo, nodeID, provider)));
    return project;
}

class ForgeModalTest : public ProjectScreenTest {
protected:
    Project* linkedProject(const QString& name, const QString& owner, const QString& repo,
                           Provider provider = Provider::github, const QString& nodeID = {})
    {
        // The leading :: is needed: inside the class the bare name finds this method, which hides
        // the free function.
        return ::linkedProject(*context, name, owner, repo, provider, nodeID);
    }

    ForgeStandIns forges{defaults};
};
