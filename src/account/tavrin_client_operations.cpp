#include "account/tavrin_client.h"

using namespace Qt::StringLiterals;

SupabaseError TavrinClient::bodyRefusal(const WebReply& reply)
{
    const QString text = QString::fromUtf8(reply.body);
    return SupabaseError::rejection(reply.status, text.toUtf8() == reply.body ? std::optional(text) : std::nullopt);
}

void TavrinClient::gitLabToken(const QObject* context, Done<QString> done) const
{
    const TavrinClient client = *this;
    withSiteToken(u"api/gitlab/token"_s, context, std::move(done), [client, context](const QUrl& url, const QString& token, const Done<QString>& done) {
        client.get(url, token, std::chrono::seconds(30), context, [client, done](std::expected<WebReply, SupabaseError> reply) {
            if (!reply)
                return done(std::unexpected(reply.error()));
            if (reply->status == 401)
                return done(std::unexpected(client.refusedSignIn(reply->body)));
            if (isSuccess(reply->status)) {
                const auto read = WebReplies::readAccessToken(reply->body);
                if (!read)
                    return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::unreadable, .read = read.error()}));
                if (*read)
                    return done(**read);
            }
            done(std::unexpected(bodyRefusal(*reply)));
        });
    });
}

void TavrinClient::revokeGitHubToken(const QString& token, const QObject* context, Done<void> done) const
{
    post(u"api/github/revoke-token"_s, {{u"token"_s, token}}, std::chrono::seconds(10), context,
         bodyIgnored(std::move(done)));
}

void TavrinClient::deleteProject(const QString& key, const QObject* context, Done<void> done) const
{
    const TavrinClient client = *this;
    const auto sameKey = [key](const QString& other) { return other.compare(key, Qt::CaseInsensitive) == 0; };
    // Without a project the repository may still be among the scanned ones.
    const auto unscan = [client, sameKey, context, done] {
        client.profile(context, [client, sameKey, context, done](std::expected<std::optional<TavrinProfile>, SupabaseError> profile) {
            if (!profile)
                return done(std::unexpected(profile.error()));
            if (!*profile || !(*profile)->scan_repos || !std::ranges::any_of(*(*profile)->scan_repos, sameKey))
                return done({});
            QStringList kept = *(*profile)->scan_repos;
            kept.removeIf(sameKey);
            client.setScanRepos(kept, (*profile)->id, context, done);
        });
    };
    m_auth->bearerToken(context, [client, sameKey, unscan, context, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(token.error()));
        client.fetchRows<AccountRows::Project>(
            u"tavrin_projects"_s, *token, context,
            [client, sameKey, unscan, context, done](std::expected<QList<AccountRows::Project>, SupabaseError> rows) {
                if (!rows)
                    return done(std::unexpected(rows.error()));
                const auto found = std::ranges::find_if(*rows, [&](const AccountRows::Project& row) { return row.repo && sameKey(*row.repo); });
                if (found == rows->end())
                    return unscan();
                client.post(u"api/projects/delete"_s, {{u"name"_s, found->name}}, std::chrono::seconds(30), context,
                            bodyIgnored(done));
            });
    });
}
