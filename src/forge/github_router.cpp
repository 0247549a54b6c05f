#include "forge/github_router.h"

#include "forge/github_client.h"
#include "forge/token_store.h"

#include <QSet>

namespace {

using Login = GitHubRouter::Login;

bool sameLogin(const Login& a, const Login& b)
{
    return a.name == b.name;
}

// Everything one merged listing keeps between its logins.
struct Listing {
    QList<Login> logins;
    GitHubReach reach;
    const QObject* context = nullptr;
    Forge::Done<QList<RepositorySummary>> done;
    qsizetype next = 0;
    QList<RepositorySummary> result;
    QSet<QString> seen;
    QHash<QString, std::optional<QString>> updates;
    std::optional<ClientError> firstError;
};

void listNext(std::shared_ptr<Listing> listing)
{
    if (listing->next == listing->logins.size()) {
        listing->reach.remember(listing->updates);
        if (listing->result.isEmpty() && listing->firstError)
            return listing->done(std::unexpected(*listing->firstError));
        RepositorySummary::sortForPicker(listing->result);
        return listing->done(std::move(listing->result));
    }
    const Login login = listing->logins[listing->next++];
    login.forge->repositories(listing->context, [listing, login](Forge::Result<QList<RepositorySummary>> listed) {
        if (!listed) {
            if (GitHubRouter::mainLoginRejected(login, listed.error()))
                return listing->done(std::unexpected(listed.error()));
            if (!listing->firstError)
                listing->firstError = listed.error();
            return listNext(listing);
        }
        for (const RepositorySummary& repository : *listed) {
            const QString key = GitHubReach::reachKey(repository.ownerLogin, repository.name);
            if (listing->seen.contains(key))
                continue;
            listing->seen.insert(key);
            listing->result.append(repository);
            listing->updates.insert(repository.ownerLogin + u'/' + repository.name, login.name);
        }
        listNext(listing);
    });
}

// Everything one two-phase batch read keeps between its asks.
struct BatchRead {
    QList<Login> logins;
    GitHubReach reach;
    const QObject* context = nullptr;
    Forge::Done<ForgeRead> done;
    enum class Phase { own, others } phase = Phase::own;
    qsizetype next = 0;
    QList<RepoSlug> remaining;
    ForgeRead result;
    std::optional<ClientError> firstError;

    // The remaining repositories whose picked login is (own) or is not
    // (others) `login`, in order.
    QList<RepoSlug> remainingFor(const Login& login) const
    {
        QList<RepoSlug> slugs;
        for (const RepoSlug& slug : remaining)
            if (sameLogin(GitHubRouter::pick(slug, logins, reach), login) == (phase == Phase::own))
                slugs.append(slug);
        return slugs;
    }

    void merge(const ForgeRead& answer)
    {
        for (auto facts = answer.facts.cbegin(); facts != answer.facts.cend(); ++facts)
            if (!result.facts.contains(facts.key()))
                result.facts.insert(facts.key(), facts.value());
        if (!result.rateLimit)
            result.rateLimit = answer.rateLimit;
        remaining.removeIf([&answer](const RepoSlug& slug) { return answer.facts.contains(slug); });
    }
};

void readNext(std::shared_ptr<BatchRead> batch)
{
    if (batch->next == batch->logins.size()) {
        if (batch->phase == BatchRead::Phase::own) {
            batch->phase = BatchRead::Phase::others;
            batch->next = 0;
            return readNext(batch);
        }
        if (batch->result.facts.isEmpty() && batch->firstError)
            return batch->done(std::unexpected(*batch->firstError));
        return batch->done(std::move(batch->result));
    }
    const Login login = batch->logins[batch->next++];
    const QList<RepoSlug> slugs = batch->remainingFor(login);
    if (slugs.isEmpty())
        return readNext(batch);
    login.forge->read(slugs, batch->context, [batch, login](Forge::Result<ForgeRead> answer) {
        const bool own = batch->phase == BatchRead::Phase::own;
        if (!answer) {
            if (own && GitHubRouter::mainLoginRejected(login, answer.error()))
                return batch->done(std::unexpected(answer.error()));
            if (own && !batch->firstError)
                batch->firstError = answer.error();
            return readNext(batch);
        }
        if (!own) {
            QHash<QString, std::optional<QString>> found;
            for (const RepoSlug& slug : answer->facts.keys())
                found.insert(slug.text(), login.name);
            batch->reach.remember(found);
        }
        batch->merge(*answer);
        readNext(batch);
    });
}

} // namespace

GitHubRouter::GitHubRouter(Logins logins, GitHubReach reach) : m_logins(std::move(logins)), m_reach(reach) {}

QList<GitHubRouter::Login> GitHubRouter::defaultLogins(HTTPTransport& transport, const TokenStore& tokens,
                                                       const QUrl& apiBase)
{
    QList<Login> logins{
        {std::nullopt, std::make_shared<GitHubClient>(
                           transport, [tokens] { return tokens.lookup(TokenStore::accessTokenAccount(Provider::github)); },
                           apiBase)}};
    for (const QString& name : tokens.extraLogins())
        logins.append({name, std::make_shared<GitHubClient>(
                                 transport, [tokens, name] { return tokens.lookup(TokenStore::loginAccount(name)); }, apiBase)});
    return logins;
}

GitHubRouter::Login GitHubRouter::pick(const RepoSlug& slug, const QList<Login>& logins, const GitHubReach& reach)
{
    const std::optional<QString> remembered = reach.remembered(slug);
    for (const Login& login : logins)
        if (login.name == remembered)
            return login;
    return logins.front();
}

bool GitHubRouter::mainLoginRejected(const Login& login, const ClientError& error)
{
    return !login.name && error.kind == ClientError::Kind::unauthorized;
}

std::optional<QString> GitHubRouter::pushToken(const RepoSlug& slug, const TokenStore& tokens, const GitHubReach& reach)
{
    if (const std::optional<QString> remembered = reach.remembered(slug);
        remembered && tokens.extraLogins().contains(*remembered))
        return tokens.loginToken(*remembered);
    return tokens.accessToken(Provider::github);
}

std::shared_ptr<const Forge> GitHubRouter::forgeFor(const RepoSlug& slug) const
{
    return pick(slug, m_logins(), m_reach).forge;
}

void GitHubRouter::login(const QObject* context, Done<std::optional<QString>> done) const
{
    const std::shared_ptr<const Forge> main = m_logins().front().forge;
    main->login(context, std::move(done));
}

void GitHubRouter::loginReaching(const RepoSlug& slug, const QObject* context, Done<std::optional<QString>> done) const
{
    forgeFor(slug)->login(context, std::move(done));
}

void GitHubRouter::repositories(const QObject* context, Done<QList<RepositorySummary>> done) const
{
    const QList<Login> logins = m_logins();
    if (logins.size() == 1)
        return logins.front().forge->repositories(context, std::move(done));
    listNext(std::make_shared<Listing>(
        Listing{.logins = logins, .reach = m_reach, .context = context, .done = std::move(done)}));
}

void GitHubRouter::read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const
{
    const QList<Login> logins = m_logins();
    if (logins.size() == 1)
        return logins.front().forge->read(slugs, context, std::move(done));
    readNext(std::make_shared<BatchRead>(BatchRead{
        .logins = logins, .reach = m_reach, .context = context, .done = std::move(done), .remaining = slugs}));
}

void GitHubRouter::changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                                Done<QList<ChangedFile>> done) const
{
    forgeFor(slug)->changedFiles(slug, number, context, std::move(done));
}

void GitHubRouter::branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const
{
    forgeFor(slug)->branches(slug, context, std::move(done));
}

void GitHubRouter::closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                                 Done<QList<ClosedChange>> done) const
{
    forgeFor(slug)->closedChanges(slug, limit, context, std::move(done));
}

void GitHubRouter::createBranch(const RepoSlug& slug, const QString& repositoryID, const QString& name,
                                const QString& oid, const QString& base, const QObject* context, Done<void> done) const
{
    forgeFor(slug)->createBranch(slug, repositoryID, name, oid, base, context, std::move(done));
}

void GitHubRouter::openChange(const RepoSlug& slug, const QString& repositoryID, const QString& head,
                              const QString& base, const QString& title, const QString& body, const QObject* context,
                              Done<OpenedChange> done) const
{
    forgeFor(slug)->openChange(slug, repositoryID, head, base, title, body, context, std::move(done));
}

void GitHubRouter::merge(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& expectedHeadOid,
                         MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
                         Done<QString> done) const
{
    forgeFor(slug)->merge(slug, number, nodeID, expectedHeadOid, method, message, context, std::move(done));
}

void GitHubRouter::pipeline(const RepoSlug& slug, const QString& oid, const QObject* context,
                            Done<CommitPipeline> done) const
{
    forgeFor(slug)->pipeline(slug, oid, context, std::move(done));
}

void GitHubRouter::openDraftChange(const RepoSlug& slug, const QString& repositoryID, const QString& head,
                                   const QString& base, const QString& title, const QString& body,
                                   const QObject* context, Done<OpenedChange> done) const
{
    forgeFor(slug)->openDraftChange(slug, repositoryID, head, base, title, body, context, std::move(done));
}

void GitHubRouter::markReady(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& title,
                             const QObject* context, Done<void> done) const
{
    forgeFor(slug)->markReady(slug, number, nodeID, title, context, std::move(done));
}

void GitHubRouter::updateDescription(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& body,
                                     const QObject* context, Done<void> done) const
{
    forgeFor(slug)->updateDescription(slug, number, nodeID, body, context, std::move(done));
}

void GitHubRouter::retarget(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& base,
                            const QObject* context, Done<void> done) const
{
    forgeFor(slug)->retarget(slug, number, nodeID, base, context, std::move(done));
}
