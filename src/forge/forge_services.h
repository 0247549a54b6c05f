#pragma once

#include "forge/auth_controller.h"
#include "forge/authorized_request.h"
#include "forge/forge.h"
#include "forge/sync_service.h"
#include "forge/token_store.h"
#include "model/provider.h"

#include <QObject>
#include <QStringList>

#include <memory>

class DeployWatch;
class Defaults;
class ForgeAuth;
class HTTPTransport;
class RemoteSource;

// What every window of the app reaches the forges through: the saved tokens,
// the forge of each provider made over them and over the app's one web
// transport, the sign-in state and the deploy watch. One instance serves the
// app.
class ForgeServices : public QObject {
    Q_OBJECT

public:
    // What the forges ask of the hosted account and of the app's browser,
    // handed to each sign-in and each GitLab client these services make.
    // Unset, a sign-in that goes stays at its site and in the browser, and a
    // refused GitLab token fails at once.
    struct AccountLinks {
        AuthController::SignOutHooks signOut;
        AuthorizedRequest::Renewal gitLabRenewal;
    };

    // `transport` must outlive the services.
    ForgeServices(Defaults& defaults, HTTPTransport& transport, TokenStore tokens = TokenStore::standard(),
                  AccountLinks links = {}, QObject* parent = nullptr);
    ~ForgeServices() override;

    ForgeAuth& auth() const { return *m_auth; }
    DeployWatch& deploys() const { return *m_deploys; }

    // GitHub's router across the saved logins, or GitLab's client on the
    // configured host. Callers keep it alive until its call answers.
    std::shared_ptr<const Forge> forge(Provider provider) const { return m_forge(provider); }
    // The forge of the repository's provider; GitHub's without a repository.
    std::shared_ptr<const Forge> forgeFor(const RemoteSource* remote) const;
    const SyncService::ForgeFactory& forgeFactory() const { return m_forge; }
    SyncService syncService() const { return SyncService(m_forge); }

    using TokensDone = std::function<void(QStringList)>;
    // What a push of this repository may send: the token of the GitHub login
    // remembered for it, else the main login's; nothing for another forge or
    // no repository. Never every login's token, since any one of them would
    // then reach a repository its owner never let it. Answered on the
    // context's thread without waiting on the keychain.
    void pushTokens(const RemoteSource* remote, const QObject* context, TokensDone done) const;
    // The same for a GitHub repository named by its owner and name.
    void pushTokens(const RepoSlug& slug, const QObject* context, TokensDone done) const;
    // The first, for the flows that push, which outlive no services.
    using PushTokens = std::function<void(const RemoteSource* remote, const QObject* context, TokensDone done)>;
    PushTokens pushTokensHook() const;
    // Why a forge seems not signed in when the keychain, not the user, is the
    // cause: the failure to read the provider's saved sign-in, as a sentence.
    std::optional<QString> signInTrouble(Provider provider) const;

    // What a window says of the forges when it was made without these
    // services around it, as in tests.
    static QString absentMessage();

private:
    Defaults& m_defaults;
    TokenStore m_tokens;
    SyncService::ForgeFactory m_forge;
    ForgeAuth* m_auth;
    DeployWatch* m_deploys;
};
