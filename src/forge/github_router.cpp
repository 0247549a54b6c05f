/*
 * Sends each call to one or more GitHub logins and merges what they answer. Calls about one
 * repository pick a login through the remembered map, while the listing and the batch read walk
 * the logins by a chain of callbacks whose state sits in one shared struct. With a single login
 * both go straight to its client, without merging and without touching the map. The list of logins
 * must hold the main login first and must not be empty, because several places take its front as
 * the main one.
 */
#include "forge/github_router.h"

#include "forge/github_client.h"
#include "forge/token_store.h"

#include <QSet>

namespace {

using Login = GitHubRouter::Login;

// Two logins are the same when their names are; the main login's missing name equals only another
// missing name.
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
    // Index of the login to ask next, moved on before the request goes out.
    qsizetype next = 0;
    QList<RepositorySummary> result;
    QSet<QString> seen;
    QHash<QString, std::optional<QString>> updates;
    // Kept while the other logins are asked, and reported only if none of them listed anything.
    std::optional<ClientError> firstError;
};

// Asks one login per call and is called again from its answer. The pending callback holds the
// listing, which keeps it alive between requests. `done` is called once: after the last login, or
// early when the main login is rejected.
void listNext(std::shared_ptr<Listing> listing)
{
    if (listing->next == listing->logins.size()) {
        // Written before the answer goes out, so a caller that looks at the map from `done` finds
        // it up to date.
        listing->reach.remember(listing->updates);
        // If one login fails and another lists three repositories, the answer is those three and
        // no error. If the other lists none, the answer is the error.
        if (listing->result.isEmpty() && listing->firstError)
            return listing->done(std::unexpected(*listing->firstError));
        RepositorySummary::sortForPicker(listing->result);
        return listing->done(std::move(listing->result));
    }
    const Login login = listing->logins[listing->next++];
    login.forge->repositories(listing->context, [listing, login](Forge::Result<QList<RepositorySummary>> listed) {
        if (!listed) {
            // The main login is asked first, so nothing has been gathered yet, and the map is left
            // as it was.
            if (GitHubRouter::mainLoginRejected(login, listed.error()))
                return listing->done(std::unexpected(listed.error()));
            if (!listing->firstError)
                listing->firstError = listed.error();
            return listNext(listing);
        }
        for (const RepositorySummary& repository : *listed) {
            const QString key = GitHubReach::reachKey(repository.ownerLogin, repository.name);
            // The first login to list a repository keeps it. The main login therefore wins over
            // the others, and its missing name removes an older entry from the map.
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
    // `own` asks each login for the repositories picked for it; `others` then asks each login for
    // the missing ones that were picked for somebody else.
    enum class Phase { own, others } phase = Phase::own;
    qsizetype next = 0;
    // The repositories no login has answered for yet; merge() shortens it.
    QList<RepoSlug> remaining;
    ForgeRead result;
    std::optional<ClientError> firstError;

    // The remaining repositories whose picked login is (own) or is not
    // (others) `login`, in order.
    QList<RepoSlug> remainingFor(const Login& login) const
    {
        QList<RepoSlug> slugs;
        // Say a/x is remembered for a further login and a/y for none. In the first phase the main
        // login gets a/y and the further one a/x; in the second, whatever is still missing is
        // swapped.
        for (const RepoSlug& slug : remaining)
            if (sameLogin(GitHubRouter::pick(slug, logins, reach), login) == (phase == Phase::own))
                slugs.append(slug);
        return slugs;
    }

    // The first answer wins, for each repository's facts and for the rate limit. What the answer
    // lacks stays in `remaining` for the next login.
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

// Walks the logins twice, one step per call, and holds the state through the pending callback as
// listNext does.
void readNext(std::shared_ptr<BatchRead> batch)
{
    if (batch->next == batch->logins.size()) {
        if (batch->phase == BatchRead::Phase::own) {
            batch->phase = BatchRead::Phase::others;
            batch->next = 0;
            return readNext(batch);
        }
        // Only failures of the first phase can be reported here: those of the second are not kept,
        // as that phase merely tries logins that were not expected to reach the repository.
        if (batch->result.facts.isEmpty() && batch->firstError)
            return batch->done(std::unexpected(*batch->firstError));
        return batch->done(std::move(batch->result));
    }
    const Login login = batch->logins[batch->next++];
    const QList<RepoSlug> slugs = batch->remainingFor(login);
    // No request is sent for an empty list. Once everything is found, the rest of the walk runs
    // through at once.
    if (slugs.isEmpty())
        return readNext(batch);
    login.forge->read(slugs, batch->context, [batch, login](Forge::Result<ForgeRead> answer) {
        const bool own = batch->phase == BatchRead::Phase::own;
        if (!answer) {
            // In the second phase a rejected main login does not end the read, so facts already
            // gathered from other logins are not lost.
            if (own && GitHubRouter::mainLoginRejected(login, answer.error()))
                return batch->done(std::unexpected(answer.error()));
            if (own && !batch->firstError)
                batch->firstError = answer.error();
            return readNext(batch);
        }
        // Finds of the first phase match the map already. A find by the main login has no name and
        // so removes the entry.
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

void GitHubRouter::defaultLogins(HTTPTransport& transport, const TokenStore& tokens, const QUrl& apiBase,
                                 const QObject* context, LoginsDone done)
{
    // `transport` is held by reference and must still be there when the names arrive; `tokens` is
    // copied.
    tokens.extraLogins(context, [&transport, tokens, apiBase, done = std::move(done)](const QStringList& names) {
        QList<Login> logins{
            {std::nullopt, std::make_shared<GitHubClient>(
                               transport, tokens.source(TokenStore::accessTokenAccount(Provider::github)), apiBase)}};
        for (const QString& name : names)
            logins.append(
                {name, std::make_shared<GitHubClient>(transport, tokens.source(TokenStore::loginAccount(name)), apiBase)});
        done(logins);
    });
}

// With nothing remembered, the comparison of two missing names already finds the main login. The
// last line serves a remembered login that is no longer in the list.
GitHubRouter::Login GitHubRouter::pick(const RepoSlug& slug, const QList<Login>& logins, const GitHubReach& reach)
{
    const std::optional<QString> remembered = reach.remembered(slug);
    for (const Login& login : logins)
        if (login.name == remembered)
            return login;
    return logins.front();
}

// A 401 to a further login is an ordinary failure and does not stop a merged read.
bool GitHubRouter::mainLoginRejected(const Login& login, const ClientError& error)
{
    return !login.name && error.kind == ClientError::Kind::unauthorized;
}

void GitHubRouter::pushToken(const RepoSlug& slug, const TokenStore& tokens, const GitHubReach& reach,
                             const QObject* context, std::function<void(std::optional<QString>)> done)
{
    // A failed lookup and an account without a token both end as none.
    const auto read = [tokens, context, done = std::move(done)](const QString& account) {
        tokens.lookup(account, context, [done](const TokenStore::Lookup& token) {
            done(token ? *token : std::nullopt);
        });
    };
    const std::optional<QString> remembered = reach.remembered(slug);
    // The common case needs no list of the further logins.
    if (!remembered)
        return read(TokenStore::accessTokenAccount(Provider::github));
    tokens.extraLogins(context, [read, login = *remembered](const QStringList& logins) {
        read(logins.contains(login) ? TokenStore::loginAccount(login) : TokenStore::accessTokenAccount(Provider::github));
    });
}

void GitHubRouter::reaching(const RepoSlug& slug, const QObject* context, Reached then) const
{
    // `pick` returns a copy whose shared pointer lives until this statement ends, so `then` must
    // not keep the reference it is given.
    m_logins(context, [slug, reach = m_reach, then = std::move(then)](const QList<Login>& logins) {
        then(*pick(slug, logins, reach).forge);
    });
}

void GitHubRouter::login(const QObject* context, Done<std::optional<QString>> done) const
{
    // The answer is the main login's name; further logins are not asked.
    m_logins(context, [context, done = std::move(done)](const QList<Login>& logins) {
        logins.front().forge->login(context, done);
    });
}

void GitHubRouter::repositories(const QObject* context, Done<QList<RepositorySummary>> done) const
{
    m_logins(context, [reach = m_reach, context, done = std::move(done)](const QList<Login>& logins) {
        if (logins.size() == 1)
            return logins.front().forge->repositories(context, done);
        listNext(std::make_shared<Listing>(Listing{.logins = logins, .reach = reach, .context = context, .done = done}));
    });
}

void GitHubRouter::read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const
{
    m_logins(context, [reach = m_reach, slugs, context, done = std::move(done)](const QList<Login>& logins) {
        if (logins.size() == 1)
            return logins.front().forge->read(slugs, context, done);
        readNext(std::make_shared<BatchRead>(
            BatchRead{.logins = logins, .reach = reach, .context = context, .done = done, .remaining = slugs}));
    });
}
