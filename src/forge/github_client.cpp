/*
 * Carries out the forge operations against GitHub: changed files over REST, the rest as GraphQL
 * documents. An operation pairs a document with the function that reads its reply, then unpacks
 * the result for `done`. `post` and `get` describe a request as a function of the token, and
 * `authorized` has it sent and judged by `checkStatus`. A GraphQL reply can hold data and errors
 * together, and operations differ in what they do with the errors: most pass on the data alone,
 * `pipeline` uses both, and `change` fails on any error.
 */
#include "forge/github_client.h"

#include "forge/authorized_request.h"
#include "forge/changed_file_pages.h"
#include "forge/configured_address.h"
#include "forge/github_documents.h"
#include "forge/github_replies.h"
#include "forge/http_reply.h"
#include "forge/pipeline_wire.h"
#include "platform/defaults_keys.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/log.h"

#include <QJsonObject>

#include <cmath>

namespace {

QByteArray bearer(const QString& token)
{
    return "Bearer " + token.toUtf8();
}

template <typename T> using Done = Forge::Done<T>;

// The data of a reply without its errors.
template <typename T> auto dataOnly(Done<T> done)
{
    // A reply holding both data and errors counts as a success here, and the errors are dropped.
    // Where they decide the outcome, as in `change`, this helper is the wrong one.
    return [done = std::move(done)](Forge::Result<GraphQLEnvelope::Reply<T>> reply) {
        if (!reply)
            return done(std::unexpected(reply.error()));
        done(std::move(reply->data));
    };
}

} // namespace

GitHubClient::GitHubClient(HTTPTransport& transport, TokenSource token, QUrl apiBase)
    : m_transport(transport), m_token(std::move(token)), m_apiBase(std::move(apiBase))
{}

QUrl GitHubClient::apiBaseAddress(const Defaults& defaults)
{
    // Static, so that `ForgeAuth` can work out the address before it has a client.
    return configuredAddress(defaults, DefaultsKeys::githubAPIURL, DefaultsKeys::githubAPIURLAbsent);
}

QUrl GitHubClient::graphQLEndpoint() const
{
    // The endpoint goes under the base's path, as REST paths do; an Enterprise
    // server's REST base ends in "/api/v3" and its GraphQL is "/api/graphql".
    QString path = m_apiBase.path(QUrl::FullyEncoded);
    // Trailing slashes go first, or "/api/v3/" would miss the suffix test below.
    while (path.endsWith(u'/'))
        path.chop(1);
    // Cuts "/v3" and keeps "/api", so "/api/v3" ends as "/api/graphql". An empty path ends as
    // "/graphql".
    if (path.endsWith(u"/api/v3"))
        path.chop(3);
    QUrl url = m_apiBase;
    // The path was read in encoded form and must be set as such. The default mode would take "%20"
    // for literal text and encode its percent sign again.
    url.setPath(path + QStringLiteral("/graphql"), QUrl::TolerantMode);
    return url;
}

void GitHubClient::send(const HTTPTransport::Request& request, const QObject* context,
                        Done<HTTPTransport::Response> done) const
{
    HTTPReply::send(m_transport, request, context, std::move(done));
}

// Sorts a response into success or the kind of error callers can act on. The order counts: the
// specific cases come before the general HTTP error, which would otherwise swallow them.
Forge::Result<void> GitHubClient::checkStatus(const HTTPTransport::Response& response)
{
    const int status = response.status;
    if (status >= 200 && status <= 299) {
        if (const QByteArray remaining = response.header("x-ratelimit-remaining"); !remaining.isNull())
            qCDebug(lcGithub).noquote() << "Rate limit remaining:" << QString::fromUtf8(remaining);
        return {};
    }
    if (status == 401)
        return std::unexpected(ClientError::of(ClientError::Kind::unauthorized));
    // GitHub sends 403 for missing permission as well as for rate limits, so the status alone does
    // not settle it. Without either header below, the response falls through to the general error.
    if (status == 403 || status == 429) {
        // Tested before the budget: a response with "retry-after: 60" and nothing remaining is
        // reported as a secondary limit with a pause of 60, not as a spent budget.
        if (const std::optional<double> pause = HTTPReply::headerNumber(response.header("retry-after")))
            return std::unexpected(ClientError::secondaryRateLimited(*pause));
        // Still a rate limit when the reset header is missing or unusable; the error then carries
        // no time.
        if (response.header("x-ratelimit-remaining") == "0")
            return std::unexpected(ClientError::rateLimited(budgetResetAt(response)));
    }
    // Takes every other status outside 200 to 299, and keeps the body so that GitHub's explanation
    // is not lost.
    return std::unexpected(ClientError::http(status, HTTPReply::bodyText(response.body)));
}

std::optional<QDateTime> GitHubClient::budgetResetAt(const HTTPTransport::Response& response)
{
    const std::optional<double> reset = HTTPReply::headerNumber(response.header("x-ratelimit-reset"));
    // Beyond some 30,000 years either way the milliseconds would not fit.
    if (!reset || !std::isfinite(*reset) || std::abs(*reset) >= 1e12)
        return std::nullopt;
    // The header counts seconds: 1700000000 becomes 1700000000000 milliseconds. Infinity and NaN
    // must be gone by here, since converting them to an integer is undefined behaviour.
    return QDateTime::fromMSecsSinceEpoch(qint64(*reset * 1000), Qt::UTC);
}

// Common path of `post` and `get`. The request is passed as a function, because the token comes
// from the token source and not from the caller. `renewal` is empty, so this client offers no way
// to replace a token that GitHub refuses.
void GitHubClient::authorized(std::function<HTTPTransport::Request(const QString& token)> build,
                              const QObject* context, Done<HTTPTransport::Response> done) const
{
    (void)AuthorizedRequest::start({.transport = m_transport,
                              .token = m_token,
                              .build = std::move(build),
                              .judge = checkStatus,
                              .forge = std::nullopt,
                              .renewal = {},
                              .store = std::nullopt},
                             context, std::move(done));
}

void GitHubClient::post(const QString& document, const QObject* context, Done<HTTPTransport::Response> done) const
{
    // The body has a "query" member and no "variables", so a document must arrive with its values
    // already written into it.
    const auto body =
        JsonWriter::write(QJsonObject{{QStringLiteral("query"), document}}, {.slashes = JsonWriter::Slashes::Plain});
    // The endpoint and body are worked out now and captured by value, so building the request
    // later needs nothing from this client.
    authorized(
        [url = graphQLEndpoint(), body = body.value_or(QByteArray())](const QString& token) {
            return HTTPTransport::Request{
                .url = url,
                .method = "POST",
                .headers = {{"Authorization", bearer(token)},
                            {"Content-Type", "application/json"},
                            {"User-Agent", "Tavrin"}},
                .body = body,
                .timeout = requestTimeout,
            };
        },
        context, std::move(done));
}

void GitHubClient::get(const QString& path, const QObject* context, Done<QList<ChangedFile>> done) const
{
    // Joined as text because resolving a path that starts with "/" against the base would discard
    // the base's own path, such as "/api/v3". Dropping the trailing slash avoids a double one, and
    // `path` must start with a slash and be percent-encoded already.
    QString base = m_apiBase.toString(QUrl::FullyEncoded);
    if (base.endsWith(u'/'))
        base.chop(1);
    // Strict mode reports a badly encoded path as invalid, where the default mode would try to
    // repair it.
    const QUrl url(base + path, QUrl::StrictMode);
    // Nothing has been sent at this point, hence status 0. `done` runs before `get` returns.
    if (!url.isValid())
        return done(std::unexpected(ClientError::http(0, QStringLiteral("Could not build ") + path)));
    const auto request = [url](const QString& token) {
        return HTTPTransport::Request{
            .url = url,
            .method = "GET",
            .headers = {{"Authorization", bearer(token)},
                        {"Accept", "application/vnd.github+json"},
                        {"X-GitHub-Api-Version", "2022-11-28"},
                        {"User-Agent", "Tavrin"}},
            .body = {},
            .timeout = requestTimeout,
        };
    };
    authorized(request, context, [done = std::move(done)](Result<HTTPTransport::Response> answer) {
        if (!answer)
            return done(std::unexpected(answer.error()));
        // The top level must be an array; any other JSON is reported as undecodable.
        const auto list = JsonReader::read(answer->body, {.top = JsonReader::Top::Array});
        if (!list)
            return done(std::unexpected(ClientError::undecodable(list.error())));
        WireReader reader;
        QList<ChangedFile> files = reader.objects(
            list->toArray(), [&](const QJsonObject& object) { return ChangedFile::read(reader, object); });
        // One check after the loop is enough, since the reader keeps its error. A single malformed
        // entry fails the page, so a caller never mistakes a shortened list for a complete one.
        if (!reader.ok())
            return done(std::unexpected(ClientError::undecodable(reader.error())));
        done(std::move(files));
    });
}

void GitHubClient::changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                                Done<QList<ChangedFile>> done) const
{
    // Owner and name are encoded separately, so the slash between them stays a separator while one
    // inside either would become "%2F". For change 12 of acme/site the text starts
    // "/repos/acme/site/pulls/12/files", and ends in "page=" for the page number to follow.
    const QString pathStart = QStringLiteral("/repos/") + QString::fromUtf8(QUrl::toPercentEncoding(slug.owner)) +
                              u'/' + QString::fromUtf8(QUrl::toPercentEncoding(slug.name)) + QStringLiteral("/pulls/") +
                              QString::number(number) + QStringLiteral("/files?per_page=") +
                              QString::number(filesPerPage) + QStringLiteral("&page=");
    // Captures a copy of the client, because later pages are asked for after this method has
    // returned and the original may be gone. The inner `context` and `done` belong to one page and
    // hide those of the whole list.
    ChangedFilePages::read(
        [client = *this, pathStart](int page, const QObject* context, Done<QList<ChangedFile>> done) {
            client.get(pathStart + QString::number(page), context, std::move(done));
        },
        {.filesPerPage = filesPerPage, .maximumPages = maximumFilePages}, context, std::move(done));
}

void GitHubClient::login(const QObject* context, Done<std::optional<QString>> done) const
{
    query<QString>(GitHubDocuments::viewer(), GitHubReplies::viewerLogin, context,
                   [done = std::move(done)](Result<Reply<QString>> reply) {
                       if (!reply)
                           return done(std::unexpected(reply.error()));
                       // A successful read gives a value here; the optional comes from the shared
                       // interface.
                       done(std::optional(reply->data));
                   });
}

void GitHubClient::repositories(const QObject* context, Done<QList<RepositorySummary>> done) const
{
    query<QList<RepositorySummary>>(GitHubDocuments::viewerRepositories(), GitHubReplies::viewerRepositories, context,
                                    [done = std::move(done)](Result<Reply<QList<RepositorySummary>>> reply) {
                                        if (!reply)
                                            return done(std::unexpected(reply.error()));
                                        // Sorted in place while the reply still owns the list,
                                        // then moved out.
                                        RepositorySummary::sortForPicker(reply->data);
                                        done(std::move(reply->data));
                                    });
}

void GitHubClient::read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const
{
    query<GitHubReplies::PortfolioFacts>(
        GitHubDocuments::portfolio(slugs), GitHubReplies::portfolioFacts, context,
        [slugs, done = std::move(done)](Result<Reply<GitHubReplies::PortfolioFacts>> reply) {
            if (!reply)
                return done(std::unexpected(reply.error()));
            // The budget is copied first and stands even when no repository was answered for.
            ForgeRead read{.facts = {}, .rateLimit = reply->data.rateLimit};
            for (int i = 0; i < slugs.size(); ++i) {
                // The reply names repositories by their position in the request: the third slug's
                // facts are under "repo2". The loop must therefore walk the same list in the same
                // order as the document was built from, which is why `slugs` is captured by copy.
                const auto facts = reply->data.repositories.constFind(QStringLiteral("repo") + QString::number(i));
                // A repository without an entry is skipped and does not fail the others. A slug
                // listed twice ends as one entry, because the later insert replaces the earlier.
                if (facts != reply->data.repositories.cend())
                    read.facts.insert(slugs[i], *facts);
            }
            done(std::move(read));
        });
}

void GitHubClient::branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const
{
    query<QList<BranchSummary>>(GitHubDocuments::branches(slug), GitHubReplies::branchList, context,
                                dataOnly(std::move(done)));
}

void GitHubClient::closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                                 Done<QList<ClosedChange>> done) const
{
    // The limit is part of the document, so the reply is not cut down here.
    query<QList<ClosedChange>>(GitHubDocuments::closedPullRequests(slug, limit), GitHubReplies::closedPullRequests,
                               context, dataOnly(std::move(done)));
}

void GitHubClient::createBranch(const RepoSlug&, const QString& repositoryID, const QString& name, const QString& oid,
                                const QString&, const QObject* context, Done<void> done) const
{
    // The repository's node id, the name and the commit are enough for GitHub, so the slug and
    // base go unused. The bool only gives `query` a type to read; its value is not passed on.
    query<bool>(GitHubDocuments::createRef(repositoryID, name, oid), GitHubReplies::createdRef, context,
                [done = std::move(done)](Result<Reply<bool>> reply) {
                    if (!reply)
                        return done(std::unexpected(reply.error()));
                    done({});
                });
}

void GitHubClient::openChange(const RepoSlug&, const QString& repositoryID, const QString& head, const QString& base,
                              const QString& title, const QString& body, const QObject* context,
                              Done<OpenedChange> done) const
{
    // Differs from `openDraftChange` only in the draft argument, so a change to the other
    // arguments belongs in both.
    query<OpenedChange>(
        GitHubDocuments::createPullRequest(repositoryID, head, base, title, body, GitHubDocuments::Draft::no),
        GitHubReplies::createdPullRequest, context, dataOnly(std::move(done)));
}

void GitHubClient::openDraftChange(const RepoSlug&, const QString& repositoryID, const QString& head,
                                   const QString& base, const QString& title, const QString& body,
                                   const QObject* context, Done<OpenedChange> done) const
{
    query<OpenedChange>(
        GitHubDocuments::createPullRequest(repositoryID, head, base, title, body, GitHubDocuments::Draft::yes),
        GitHubReplies::createdPullRequest, context, dataOnly(std::move(done)));
}

void GitHubClient::mergePullRequest(const QString& pullRequestID, const QString& expectedHeadOid, MergeMethod method,
                                    const std::optional<QString>& commitBody, const QObject* context,
                                    Done<QString> done) const
{
    // The expected head goes into the mutation, so GitHub compares it at the moment of merging. A
    // check made here beforehand could be overtaken by a push.
    query<QString>(GitHubDocuments::mergePullRequest(pullRequestID, expectedHeadOid, method, commitBody),
                   GitHubReplies::mergeCommit, context, dataOnly(std::move(done)));
}

void GitHubClient::merge(const RepoSlug&, qint64, const QString& nodeID, const QString& expectedHeadOid,
                         MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
                         Done<QString> done) const
{
    // The commit body depends on the merge method. Without a message none is sent, and GitHub
    // writes its own text.
    mergePullRequest(nodeID, expectedHeadOid, method, message ? message->body(method) : std::nullopt, context,
                     std::move(done));
}

void GitHubClient::pipeline(const RepoSlug& slug, const QString& oid, const QObject* context,
                            Done<CommitPipeline> done) const
{
    // The errors are needed beside the data, as `forbiddenKeys` feeds them into the result, so
    // `dataOnly` would lose information. `oid` is copied because the caller's string may be gone
    // when the reply arrives.
    query<PipelineWire>(GitHubDocuments::pipeline(slug, oid), PipelineWire::read, context,
                        [oid, done = std::move(done)](Result<Reply<PipelineWire>> reply) {
                            if (!reply)
                                return done(std::unexpected(reply.error()));
                            done(reply->data.commitPipeline(oid, PipelineWire::forbiddenKeys(reply->errors)));
                        });
}

// Runs a mutation whose returned data nobody needs.
void GitHubClient::change(const QString& document, const QObject* context, Done<void> done) const
{
    query<bool>(document, GitHubReplies::anything, context, [done = std::move(done)](Result<Reply<bool>> reply) {
        if (!reply)
            return done(std::unexpected(reply.error()));
        // GraphQL can report a failed mutation under status 200, which `checkStatus` lets through,
        // so this list is where a refusal shows. Without the test, a refused edit would look like
        // a success.
        if (!reply->errors.isEmpty())
            return done(std::unexpected(ClientError::graphQL(reply->errors)));
        done({});
    });
}

void GitHubClient::markReady(const RepoSlug&, qint64, const QString& nodeID, const QString&, const QObject* context,
                             Done<void> done) const
{
    // The node id alone identifies the change to GitHub; slug, number and title serve other
    // forges.
    change(GitHubDocuments::markReadyForReview(nodeID), context, std::move(done));
}

void GitHubClient::updateDescription(const RepoSlug&, qint64, const QString& nodeID, const QString& body,
                                     const QObject* context, Done<void> done) const
{
    // The field argument decides what the text replaces, here the description; `retarget` uses the
    // same mutation for the base branch.
    change(GitHubDocuments::updatePullRequest(nodeID, GitHubDocuments::PullRequestField::body, body), context,
           std::move(done));
}

void GitHubClient::retarget(const RepoSlug&, qint64, const QString& nodeID, const QString& base, const QObject* context,
                            Done<void> done) const
{
    // `base` is the name of a branch. If GitHub refuses it with GraphQL errors, `change` turns
    // them into a failure.
    change(GitHubDocuments::updatePullRequest(nodeID, GitHubDocuments::PullRequestField::baseRefName, base), context,
           std::move(done));
}
