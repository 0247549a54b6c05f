/*
 * Carries a few of the account's web calls: reading a GitLab token, giving up a GitHub one, and
 * taking a project away by its repository's key. The token read judges the raw reply itself, so
 * that it can tell a refused sign-in, an unreadable body and a plain refusal apart; the GitHub
 * call goes through the shared post. The removal needs several replies in a row, so it runs as a
 * recipe whose steps share one key, one client copy and one callback.
 */
#include "account/tavrin_client.h"

#include "platform/step_recipe.h"

using namespace Qt::StringLiterals;

SupabaseError TavrinClient::bodyRefusal(const WebReply& reply)
{
    // The text goes along only when the body is valid UTF-8, which the round trip shows: a stray
    // byte 0xFF decodes to U+FFFD, which encodes back as three other bytes, so the comparison
    // fails and the refusal carries the status alone.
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
            // Also reached by a success whose body reads well but holds no token, so this refusal
            // can carry a success status.
            done(std::unexpected(bodyRefusal(*reply)));
        });
    });
}

void TavrinClient::revokeGitHubToken(const QString& token, const QObject* context, Done<void> done) const
{
    post(u"api/github/revoke-token"_s, {{u"token"_s, token}}, std::chrono::seconds(10), context,
         bodyIgnored(std::move(done)));
}

// A project's removal by its repository's key, as a recipe of named steps:
// the project rows, then the project's deletion or, without a project, the
// key taken out of the scanned repositories.
class TavrinClient::ProjectRemoval : public StepRecipe<ProjectRemoval> {
public:
    void readProjects() { m_client.projectRows(context(), next(&ProjectRemoval::projectsRead)); }

private:
    friend StepRecipe;

    ProjectRemoval(const TavrinClient& client, QString key, const QObject* context, Done<void> done)
        : StepRecipe(context), m_client(client), m_key(std::move(key)), m_done(std::move(done))
    {}

    bool sameKey(const QString& other) const { return other.compare(m_key, Qt::CaseInsensitive) == 0; }

    void projectsRead(const std::expected<QList<AccountRows::Project>, SupabaseError>& rows)
    {
        if (!rows)
            return m_done(std::unexpected(rows.error()));
        // A row without a repository never matches, whatever the key.
        const auto found = std::ranges::find_if(
            *rows, [&](const AccountRows::Project& row) { return row.repo && sameKey(*row.repo); });
        // Without a project the repository may still be among the scanned ones.
        if (found == rows->end())
            return m_client.profile(context(), next(&ProjectRemoval::unscan));
        // The deletion goes by the stored row's name; the key only served to find it.
        m_client.post(u"api/projects/delete"_s, {{u"name"_s, found->name}}, std::chrono::seconds(30), context(),
                      bodyIgnored(m_done));
    }
    void unscan(const std::expected<std::optional<TavrinProfile>, SupabaseError>& profile)
    {
        if (!profile)
            return m_done(std::unexpected(profile.error()));
        const auto matches = [this](const QString& other) { return sameKey(other); };
        // No profile, no list or no match leaves nothing to write, so removing a key that is
        // already gone succeeds.
        if (!*profile || !(*profile)->scan_repos || !std::ranges::any_of(*(*profile)->scan_repos, matches))
            return m_done({});
        QStringList kept = *(*profile)->scan_repos;
        // Drops every spelling of the key: for github:me/app, an entry GitHub:Me/App goes as well.
        kept.removeIf(matches);
        m_client.setScanRepos(kept, (*profile)->id, context(), m_done);
    }

    TavrinClient m_client;
    QString m_key;
    Done<void> m_done;
};

void TavrinClient::deleteProject(const QString& key, const QObject* context, Done<void> done) const
{
    (void)ProjectRemoval::begin(&ProjectRemoval::readProjects, *this, key, context, std::move(done));
}
