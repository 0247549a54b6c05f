#pragma once

#include "forge/forge_routing.h"
#include "forge/github_reach.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class HTTPTransport;
class TokenStore;

// The GitHub forge the whole bench uses: the main login and any further
// logins, each with a client of its own. A call about one repository goes to
// the login remembered for it (the main login when none is, or when the
// remembered one is no longer signed in), once, without trying others. The
// repository list asks every login in turn and merges the answers; the batch
// read asks each login for its own repositories, then the others for what is
// still missing, and remembers which login found them. Logins are asked one
// after another, never two at once. The logins and the remembered map are
// read afresh for every call, the logins without waiting on the keychain.
class GitHubRouter final : public ForgeRouting {
public:
    struct Login {
        // None for the main login.
        std::optional<QString> name;
        std::shared_ptr<const Forge> forge;
    };
    using LoginsDone = std::function<void(QList<Login>)>;
    // The current logins, the main one first, answered on the context's
    // thread unless the context is gone by then.
    using Logins = std::function<void(const QObject* context, LoginsDone done)>;

    GitHubRouter(Logins logins, GitHubReach reach);

    // The main login, then one per further login in the keychain in
    // ascending order, each with a client over `transport` that reads its
    // token from `tokens` at every request.
    static void defaultLogins(HTTPTransport& transport, const TokenStore& tokens, const QUrl& apiBase,
                              const QObject* context, LoginsDone done);
    // The login remembered for the repository when it is among `logins`,
    // else the main login (the first).
    static Login pick(const RepoSlug& slug, const QList<Login>& logins, const GitHubReach& reach);
    // GitHub answered 401 to the main login's saved token.
    static bool mainLoginRejected(const Login& login, const ClientError& error);
    // The token of the login that reaches the repository, for a push to it:
    // the remembered further login's when it is signed in, else the main
    // one's. Never another login's. Answered on the context's thread without
    // waiting on the keychain; none when it holds no such token or cannot say.
    static void pushToken(const RepoSlug& slug, const TokenStore& tokens, const GitHubReach& reach,
                          const QObject* context, std::function<void(std::optional<QString>)> done);

    void login(const QObject* context, Done<std::optional<QString>> done) const override;
    void repositories(const QObject* context, Done<QList<RepositorySummary>> done) const override;
    void read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const override;

private:
    // The picked login's forge, kept alive for the call of `then`.
    void reaching(const RepoSlug& slug, const QObject* context, Reached then) const override;

    Logins m_logins;
    GitHubReach m_reach;
};
