/*
 * Links, lists and unlinks the user's GitHub and GitLab accounts, lists the repositories they
 * reach, and deletes the whole account. Registration, repository listing and account deletion go
 * through the web API, while the linked accounts themselves are read and removed as table rows.
 * The two reads of several steps are recipe objects: each starts at askToken, passes the next step
 * as the callback of the current request, and keeps in its members what later steps need. Each
 * step that fails answers `done` with the error and starts nothing further.
 */
#include "account/tavrin_client.h"

#include "account/paired_requests.h"
#include "platform/step_recipe.h"

using namespace Qt::StringLiterals;

namespace {

// Reading and unlinking both pick their table here, so they cannot drift apart. Whatever is not
// GitHub gets the GitLab table, so a third provider would need its own case.
QString accountTable(TavrinLinkedAccount::Provider provider)
{
    return provider == TavrinLinkedAccount::Provider::github ? u"tavrin_github_accounts"_s
                                                             : u"tavrin_gitlab_accounts"_s;
}

// The provider comes from the caller, who knows which table the rows were read from.
void appendAccounts(QList<TavrinLinkedAccount>& accounts, const QList<AccountRows::Account>& rows,
                    TavrinLinkedAccount::Provider provider)
{
    for (const AccountRows::Account& row : rows)
        accounts.append({row.id, provider, row.username, row.account_type, row.created_at});
}

} // namespace

// Adapts a callback that wants no value to post, which delivers bytes: an error passes through
// unchanged, and a success drops the body.
TavrinClient::Done<QByteArray> TavrinClient::bodyIgnored(Done<void> done)
{
    return [done = std::move(done)](std::expected<QByteArray, SupabaseError> reply) {
        if (!reply)
            return done(std::unexpected(reply.error()));
        done({});
    };
}

void TavrinClient::registerGitHub(const QString& token, const QObject* context,
                                  Done<WebReplies::GitHubRegistration> done) const
{
    post(u"api/auth/github/register"_s, {{u"github_token"_s, token}}, std::chrono::seconds(30), context,
         [done = std::move(done)](std::expected<QByteArray, SupabaseError> reply) {
             if (!reply)
                 return done(std::unexpected(reply.error()));
             // A 2xx reply can still hold a body that does not read as a registration. That fails
             // as unreadable, with no table name since no table is involved.
             auto registration = WebReplies::GitHubRegistration::read(*reply);
             if (!registration)
                 return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::unreadable, .read = registration.error()}));
             done(std::move(*registration));
         });
}

void TavrinClient::registerGitLab(const QString& accessToken, const std::optional<QString>& refreshToken,
                                  const QObject* context, Done<void> done) const
{
    // A missing refresh token becomes an absent key rather than a JSON null.
    post(u"api/auth/gitlab/register"_s,
         {{u"access_token"_s, accessToken},
          {u"refresh_token"_s, refreshToken ? std::optional<QJsonValue>(*refreshToken) : std::nullopt}},
         std::chrono::seconds(30), context, bodyIgnored(std::move(done)));
}

// The linked accounts as a recipe of named steps: the session's token, then
// the GitHub accounts' rows, then GitLab's; the first failure is the answer.
class TavrinClient::LinkedAccountsRead : public StepRecipe<LinkedAccountsRead> {
public:
    void askToken() { m_client.m_auth->bearerToken(context(), next(&LinkedAccountsRead::readGitHub)); }

private:
    // The base class needs this to reach the private constructor and steps, since the recipe is
    // created through begin.
    friend StepRecipe;
    using Rows = std::expected<QList<AccountRows::Account>, SupabaseError>;

    LinkedAccountsRead(const TavrinClient& client, const QObject* context, Done<QList<TavrinLinkedAccount>> done)
        : StepRecipe(context), m_client(client), m_done(std::move(done))
    {}

    void readGitHub(const std::expected<QString, SupabaseError>& token)
    {
        if (!token)
            return m_done(std::unexpected(token.error()));
        // Kept because the GitLab read, one step later, uses the same token.
        m_token = *token;
        m_client.fetchRows<AccountRows::Account>(accountTable(TavrinLinkedAccount::Provider::github), m_token,
                                                 context(), next(&LinkedAccountsRead::readGitLab));
    }
    void readGitLab(const Rows& github)
    {
        if (!github)
            return m_done(std::unexpected(github.error()));
        // Added before GitLab is asked, so GitHub's accounts come first in the final list.
        appendAccounts(m_accounts, *github, TavrinLinkedAccount::Provider::github);
        m_client.fetchRows<AccountRows::Account>(accountTable(TavrinLinkedAccount::Provider::gitlab), m_token,
                                                 context(), next(&LinkedAccountsRead::gitLabRead));
    }
    void gitLabRead(const Rows& gitlab)
    {
        // A GitLab failure also discards the GitHub accounts already gathered; the caller gets the
        // error alone.
        if (!gitlab)
            return m_done(std::unexpected(gitlab.error()));
        appendAccounts(m_accounts, *gitlab, TavrinLinkedAccount::Provider::gitlab);
        m_done(m_accounts);
    }

    // A copy, because the steps run on after linkedAccounts has returned and the caller's client
    // may be gone.
    TavrinClient m_client;
    Done<QList<TavrinLinkedAccount>> m_done;
    QString m_token;
    QList<TavrinLinkedAccount> m_accounts;
};

void TavrinClient::linkedAccounts(const QObject* context, Done<QList<TavrinLinkedAccount>> done) const
{
    (void)LinkedAccountsRead::begin(&LinkedAccountsRead::askToken, *this, context, std::move(done));
}

// Deletes the one row by its id, with writeRows fetching the token. No request goes to the forge
// itself, so its token is not revoked here.
void TavrinClient::unlinkAccount(const TavrinLinkedAccount& account, const QObject* context, Done<void> done) const
{
    writeRows("DELETE", accountTable(account.provider), account.id, std::nullopt, context, std::move(done));
}

// The repositories both forges' linked accounts reach, as a recipe of named
// steps: the session's token, then both listings at once, then what they hold.
class TavrinClient::RepositoryListing : public StepRecipe<RepositoryListing> {
public:
    void askToken() { m_client.m_auth->bearerToken(context(), next(&RepositoryListing::list)); }

private:
    friend StepRecipe;
    using Replies = std::expected<std::pair<WebReply, WebReply>, SupabaseError>;

    // Both addresses arrive already built, so no step has to deal with a missing configuration.
    RepositoryListing(const TavrinClient& client, QUrl github, QUrl gitlab, const QObject* context,
                      Done<Repositories> done)
        : StepRecipe(context), m_client(client), m_github(std::move(github)), m_gitlab(std::move(gitlab)),
          m_done(std::move(done))
    {}

    // Sends nothing yet: it returns a function that starts the request when bothAtOnce calls it
    // with a context and a callback. The client, address and token are captured by value, so the
    // function does not depend on this object.
    PairedStart<WebReply> listing(const QUrl& url, const QString& token) const
    {
        return [client = m_client, url, token](const QObject* job, Done<WebReply> answer) {
            client.get(url, token, std::chrono::seconds(30), job, std::move(answer));
        };
    }
    void list(const std::expected<QString, SupabaseError>& token)
    {
        if (!token)
            return m_done(std::unexpected(token.error()));
        bothAtOnce<WebReply>(listing(m_github, *token), listing(m_gitlab, *token), context(),
                             next(&RepositoryListing::listed));
    }
    // One forge answering with a 2xx is enough for success. If GitHub returns 200 with three
    // repositories and GitLab returns 401, the answer is those three and the 401 is not reported.
    void listed(const Replies& replies)
    {
        // A refused status does not end up here, since the web API get hands back any status as a
        // reply.
        if (!replies)
            return m_done(std::unexpected(replies.error()));
        const auto& [github, gitlab] = *replies;
        // A side that answered but does not read adds nothing.
        Repositories found;
        if (isSuccess(github.status)) {
            if (const auto read = WebReplies::Listing::read(github.body)) {
                found.repos = read->repos;
                // A listing without this count is taken as having none unreadable.
                found.unreadable = read->unreadable.value_or(0);
            }
        }
        if (isSuccess(gitlab.status)) {
            if (const auto read = WebReplies::Listing::read(gitlab.body))
                found.repos.append(read->repos);
        }
        // The status decides, not whether the body could be read, so a 200 with an unreadable body
        // still gives a successful, possibly empty, list.
        if (isSuccess(github.status) || isSuccess(gitlab.status))
            return m_done(found);
        // From here on both forges have refused. A 401 goes before other statuses because it
        // concerns the sign-in, and GitHub's is looked at first when both have one.
        if (github.status == 401)
            return m_done(std::unexpected(m_client.refusedSignIn(github.body)));
        if (gitlab.status == 401)
            return m_done(std::unexpected(m_client.refusedSignIn(gitlab.body)));
        // With GitHub at 500 and GitLab at 502, the error carries 502 and GitLab's own text, or
        // the general sentence below when its body gives none.
        const auto read = WebReplies::Listing::read(gitlab.body);
        m_done(std::unexpected(SupabaseError::rejection(
            gitlab.status, read && read->error ? *read->error
                                               : u"Failed to load repositories. Connect a GitHub or GitLab "
                                                 "account in Profile."_s)));
    }

    TavrinClient m_client;
    QUrl m_github;
    QUrl m_gitlab;
    Done<Repositories> m_done;
};

void TavrinClient::scanRepos(const QObject* context, Done<Repositories> done) const
{
    const std::optional<QUrl> githubURL = siteAddress(u"api/github/repos"_s);
    const std::optional<QUrl> gitlabURL = siteAddress(u"api/gitlab/repos"_s);
    // Checked before the token is asked for, so one missing address ends the call with neither
    // forge contacted.
    if (!githubURL || !gitlabURL)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
    (void)RepositoryListing::begin(&RepositoryListing::askToken, *this, *githubURL, *gitlabURL, context, std::move(done));
}

void TavrinClient::deleteAccount(const QObject* context, Done<void> done) const
{
    const TavrinClient client = *this;
    // withSiteToken answers `done` itself when the address or token fails, so the function below
    // runs only with both in hand.
    withSiteToken(u"api/account/delete"_s, context, std::move(done),
                  [client, context](const QUrl& url, const QString& token, const Done<void>& done) {
                      // No body; the refusal's text is the whole reply.
                      const HTTPTransport::Request request{.url = url,
                                                           .method = "POST",
                                                           .headers = {{"Authorization", "Bearer " + token.toUtf8()},
                                                                       {"Accept", "application/json"}},
                                                           .body = {},
                                                           .timeout = std::chrono::seconds(60)};
                      // sendWeb delivers any status as a reply, which leaves the sorting to this
                      // callback; post would reduce a refusal to the body's "error" field.
                      client.sendWeb(request, context, [client, done](std::expected<WebReply, SupabaseError> reply) {
                          if (!reply)
                              return done(std::unexpected(reply.error()));
                          if (isSuccess(reply->status))
                              return done({});
                          // Must come before the general refusal, because a 401 may mean that the
                          // second factor is owed, which refusedSignIn reads from the body.
                          if (reply->status == 401)
                              return done(std::unexpected(client.refusedSignIn(reply->body)));
                          done(std::unexpected(bodyRefusal(*reply)));
                      });
                  });
}
