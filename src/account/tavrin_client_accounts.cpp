#include "account/tavrin_client.h"

#include "account/paired_requests.h"

using namespace Qt::StringLiterals;

namespace {

QString accountTable(TavrinLinkedAccount::Provider provider)
{
    return provider == TavrinLinkedAccount::Provider::github ? u"tavrin_github_accounts"_s
                                                             : u"tavrin_gitlab_accounts"_s;
}

void appendAccounts(QList<TavrinLinkedAccount>& accounts, const QList<AccountRows::Account>& rows,
                    TavrinLinkedAccount::Provider provider)
{
    for (const AccountRows::Account& row : rows)
        accounts.append({row.id, provider, row.username, row.account_type, row.created_at});
}

} // namespace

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
             auto registration = WebReplies::GitHubRegistration::read(*reply);
             if (!registration)
                 return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::unreadable, .read = registration.error()}));
             done(std::move(*registration));
         });
}

void TavrinClient::registerGitLab(const QString& accessToken, const std::optional<QString>& refreshToken,
                                  const QObject* context, Done<void> done) const
{
    post(u"api/auth/gitlab/register"_s,
         {{u"access_token"_s, accessToken},
          {u"refresh_token"_s, refreshToken ? std::optional<QJsonValue>(*refreshToken) : std::nullopt}},
         std::chrono::seconds(30), context, bodyIgnored(std::move(done)));
}

void TavrinClient::linkedAccounts(const QObject* context, Done<QList<TavrinLinkedAccount>> done) const
{
    const TavrinClient client = *this;
    m_auth->bearerToken(context, [client, context, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(token.error()));
        using Rows = std::expected<QList<AccountRows::Account>, SupabaseError>;
        client.fetchRows<AccountRows::Account>(
            accountTable(TavrinLinkedAccount::Provider::github), *token, context,
            [client, token = *token, context, done](Rows github) {
                if (!github)
                    return done(std::unexpected(github.error()));
                client.fetchRows<AccountRows::Account>(
                    accountTable(TavrinLinkedAccount::Provider::gitlab), token, context,
                    [github = *github, done](Rows gitlab) {
                        if (!gitlab)
                            return done(std::unexpected(gitlab.error()));
                        QList<TavrinLinkedAccount> accounts;
                        appendAccounts(accounts, github, TavrinLinkedAccount::Provider::github);
                        appendAccounts(accounts, *gitlab, TavrinLinkedAccount::Provider::gitlab);
                        done(accounts);
                    });
            });
    });
}

void TavrinClient::unlinkAccount(const TavrinLinkedAccount& account, const QObject* context, Done<void> done) const
{
    writeRows("DELETE", accountTable(account.provider), account.id, std::nullopt, context, std::move(done));
}

void TavrinClient::scanRepos(const QObject* context, Done<Repositories> done) const
{
    const std::optional<QUrl> githubURL = siteAddress(u"api/github/repos"_s);
    const std::optional<QUrl> gitlabURL = siteAddress(u"api/gitlab/repos"_s);
    if (!githubURL || !gitlabURL)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
    const TavrinClient client = *this;
    m_auth->bearerToken(context, [client, githubURL, gitlabURL, context,
                                  done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(token.error()));
        const auto listing = [client, token = *token](const QUrl& url) {
            return PairedStart<WebReply>([client, token, url](const QObject* job, Done<WebReply> answer) {
                client.get(url, token, std::chrono::seconds(30), job, std::move(answer));
            });
        };
        bothAtOnce<WebReply>(listing(*githubURL), listing(*gitlabURL), context,
                             [client, done](std::expected<std::pair<WebReply, WebReply>, SupabaseError> replies) {
                                 if (!replies)
                                     return done(std::unexpected(replies.error()));
                                 const auto& [github, gitlab] = *replies;
                                 // A side that answered but does not read adds nothing.
                                 Repositories found;
                                 if (isSuccess(github.status)) {
                                     if (const auto read = WebReplies::Listing::read(github.body)) {
                                         found.repos = read->repos;
                                         found.unreadable = read->unreadable.value_or(0);
                                     }
                                 }
                                 if (isSuccess(gitlab.status)) {
                                     if (const auto read = WebReplies::Listing::read(gitlab.body))
                                         found.repos.append(read->repos);
                                 }
                                 if (isSuccess(github.status) || isSuccess(gitlab.status))
                                     return done(found);
                                 if (github.status == 401)
                                     return done(std::unexpected(client.refusedSignIn(github.body)));
                                 if (gitlab.status == 401)
                                     return done(std::unexpected(client.refusedSignIn(gitlab.body)));
                                 const auto read = WebReplies::Listing::read(gitlab.body);
                                 done(std::unexpected(SupabaseError::rejection(
                                     gitlab.status,
                                     read && read->error ? *read->error
                                                         : u"Failed to load repositories. Connect a GitHub or GitLab "
                                                           "account in Profile."_s)));
                             });
    });
}

void TavrinClient::deleteAccount(const QObject* context, Done<void> done) const
{
    const TavrinClient client = *this;
    withSiteToken(u"api/account/delete"_s, context, std::move(done),
                  [client, context](const QUrl& url, const QString& token, const Done<void>& done) {
                      // No body; the refusal's text is the whole reply.
                      const HTTPTransport::Request request{.url = url,
                                                           .method = "POST",
                                                           .headers = {{"Authorization", "Bearer " + token.toUtf8()},
                                                                       {"Accept", "application/json"}},
                                                           .body = {},
                                                           .timeout = std::chrono::seconds(60)};
                      client.sendWeb(request, context, [client, done](std::expected<WebReply, SupabaseError> reply) {
                          if (!reply)
                              return done(std::unexpected(reply.error()));
                          if (isSuccess(reply->status))
                              return done({});
                          if (reply->status == 401)
                              return done(std::unexpected(client.refusedSignIn(reply->body)));
                          done(std::unexpected(bodyRefusal(*reply)));
                      });
                  });
}
