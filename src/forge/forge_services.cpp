/*
 * Wires up the app's shared forge services and answers which tokens a push may use. The saved
 * tokens and the forge factory come first, and the sign-in state and deploy watch are built over
 * them, so all of them work with the same logins.
 */
#include "forge/forge_services.h"

#include "forge/deploy_watch.h"
#include "forge/forge_auth.h"
#include "forge/github_reach.h"
#include "forge/github_router.h"
#include "model/remote_source.h"

// Members are initialised in the order the class declares them. `tokens` is moved into `m_tokens`,
// so what follows must use the member. The last two are children of this object, which deletes
// them.
ForgeServices::ForgeServices(Defaults& defaults, HTTPTransport& transport, TokenStore tokens, AccountLinks links,
                             QObject* parent)
    : QObject(parent), m_defaults(defaults), m_tokens(std::move(tokens)),
      m_forge(SyncService::defaultForge(transport, m_defaults, m_tokens, std::move(links.gitLabRenewal))),
      m_auth(new ForgeAuth(transport, m_defaults, m_tokens, m_forge, std::move(links.signOut), this)),
      m_deploys(new DeployWatch(m_defaults, DeployWatch::readThrough(m_forge), this))
{
}

ForgeServices::~ForgeServices() = default;

std::shared_ptr<const Forge> ForgeServices::forgeFor(const RemoteSource* remote) const
{
    return forge(remote ? remote->provider() : Provider::github);
}

std::optional<QString> ForgeServices::signInTrouble(Provider provider) const
{
    // What the sign-in's own read of the keychain met: asking again here
    // would wait on the keychain.
    if (const std::optional<KeychainError>& failure = m_auth->controller(provider).readFailure())
        return ClientError::signedOut(std::unexpected(*failure)).message();
    return std::nullopt;
}

void ForgeServices::pushTokens(const RemoteSource* remote, const QObject* context, TokensDone done) const
{
    if (!remote || remote->provider() != Provider::github)
        return done({});
    // The owner and name are taken from `remote` before the lookup starts.
    pushTokens(RepoSlug{remote->owner(), remote->repo()}, context, std::move(done));
}

ForgeServices::PushTokens ForgeServices::pushTokensHook() const
{
    // Captures `this`, so the hook must not be called once the services are gone.
    return [this](const RemoteSource* remote, const QObject* context, TokensDone done) {
        pushTokens(remote, context, std::move(done));
    };
}

void ForgeServices::pushTokens(const RepoSlug& slug, const QObject* context, TokensDone done) const
{
    GitHubRouter::pushToken(slug, m_tokens, GitHubReach(m_defaults), context,
                            [done = std::move(done)](const std::optional<QString>& token) {
                                // One token or an empty list, never a list holding an empty
                                // string.
                                done(token ? QStringList{*token} : QStringList{});
                            });
}

QString ForgeServices::absentMessage()
{
    return QStringLiteral("This window has no GitHub or GitLab connection.");
}

#include "moc_forge_services.cpp"
