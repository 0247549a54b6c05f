#pragma once

#include "forge/forge.h"
#include "forge/graphql_envelope.h"
#include "platform/http_transport.h"
#include "forge/token_store.h"

#include <QUrl>

#include <functional>
#include <optional>

class Defaults;

// The forge of one GitHub login: GraphQL for everything but a pull request's
// changed files, which come from the REST API page by page. It asks its token
// source at the start of every request, without waiting on the keychain, so a
// new sign-in takes effect at the next call, and holds nothing between calls. A rate limit fails the call at
// once with its error; nothing is retried.
class GitHubClient final : public Forge {
public:
    using TokenSource = TokenStore::Source;
    template <typename T> using Reply = GraphQLEnvelope::Reply<T>;

    // One REST read gives at most this many files; the read stops after
    // `maximumFilePages` pages.
    static constexpr int filesPerPage = 100;
    static constexpr int maximumFilePages = 30;
    static constexpr std::chrono::seconds requestTimeout{60};

    GitHubClient(HTTPTransport& transport, TokenSource token, QUrl apiBase);

    // GitHub's API host from the settings.
    static QUrl apiBaseAddress(const Defaults& defaults);
    // "graphql" under the API base's path; beside "v3" for a base ending in
    // "/api/v3", as Enterprise servers serve it.
    QUrl graphQLEndpoint() const;

    // Posts one document and reads the reply's data with `read`; gives the
    // data and the errors that came beside it.
    template <typename T>
    void query(const QString& document, GraphQLEnvelope::DataReader<T> read, const QObject* context,
               Done<Reply<T>> done) const
    {
        post(document, context,
             [read = std::move(read), done = std::move(done)](Result<HTTPTransport::Response> answer) {
                 if (!answer)
                     return done(std::unexpected(answer.error()));
                 done(GraphQLEnvelope::read<T>(answer->body, budgetResetAt(*answer), read));
             });
    }
    // One REST read of a page of changed files below the API base.
    void get(const QString& path, const QObject* context, Done<QList<ChangedFile>> done) const;
    void send(const HTTPTransport::Request& request, const QObject* context, Done<HTTPTransport::Response> done) const;
    // Statuses outside 2xx as errors: 401, the two rate limits of 403 and 429
    // by their headers, and the status with its body for anything else.
    static Result<void> checkStatus(const HTTPTransport::Response& response);
    // When the spent budget comes back, from "x-ratelimit-reset" (seconds
    // since 1970); none without a number of a date there.
    static std::optional<QDateTime> budgetResetAt(const HTTPTransport::Response& response);
    // Gives the merge commit's id, or the empty text.
    void mergePullRequest(const QString& pullRequestID, const QString& expectedHeadOid, MergeMethod method,
                          const std::optional<QString>& commitBody, const QObject* context, Done<QString> done) const;

    void login(const QObject* context, Done<std::optional<QString>> done) const override;
    void repositories(const QObject* context, Done<QList<RepositorySummary>> done) const override;
    void read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const override;
    void changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                      Done<QList<ChangedFile>> done) const override;
    void branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const override;
    void closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                       Done<QList<ClosedChange>> done) const override;
    void createBranch(const RepoSlug& slug, const QString& repositoryID, const QString& name, const QString& oid,
                      const QString& base, const QObject* context, Done<void> done) const override;
    void openChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                    const QString& title, const QString& body, const QObject* context,
                    Done<OpenedChange> done) const override;
    void merge(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& expectedHeadOid,
               MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
               Done<QString> done) const override;
    void pipeline(const RepoSlug& slug, const QString& oid, const QObject* context,
                  Done<CommitPipeline> done) const override;
    void openDraftChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                         const QString& title, const QString& body, const QObject* context,
                         Done<OpenedChange> done) const override;
    void markReady(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& title,
                   const QObject* context, Done<void> done) const override;
    void updateDescription(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& body,
                           const QObject* context, Done<void> done) const override;
    void retarget(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& base,
                  const QObject* context, Done<void> done) const override;

private:
    // Sends the request `build` makes with the token and gives a 2xx answer.
    void authorized(std::function<HTTPTransport::Request(const QString& token)> build, const QObject* context,
                    Done<HTTPTransport::Response> done) const;
    // Sends the document and gives a 2xx answer.
    void post(const QString& document, const QObject* context, Done<HTTPTransport::Response> done) const;
    // A mutation whose reply is not read; errors beside its data fail it.
    void change(const QString& document, const QObject* context, Done<void> done) const;

    HTTPTransport& m_transport;
    TokenSource m_token;
    QUrl m_apiBase;
};
