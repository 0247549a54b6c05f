/*
 * Speaks GitLab's REST API and turns its answers into the records the forge uses for any provider.
 * A request starts from a path: apiURL makes the address, and perform hands a builder to
 * AuthorizedRequest, which supplies the token and lets checkStatus judge the response before the
 * body is passed on. Reading several repositories is one long chain, where readNext takes a
 * repository, a FactsRead sends its requests one by one, and its answer starts the next
 * repository. Writes go through sendForm, and those that need nothing from the answer through
 * write.
 */
#include "forge/gitlab_client.h"

#include "forge/authorized_request.h"
#include "forge/changed_file_pages.h"
#include "forge/configured_address.h"
#include "forge/device_flow.h"
#include "forge/gitlab_wire.h"
#include "forge/http_reply.h"
#include "platform/defaults_keys.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Checked = Forge::Result<void>;

// Takes the place of GitLab's own words when merge() is refused because the head is no longer the
// expected one.
const QString branchMovedText = u"The branch moved since you read it. Read the new commits and try again."_s;

// The failures that say nothing about one repository: with every repository
// failing alike, the read as a whole failed.
bool failsEveryRepository(const ClientError& error)
{
    return error.kind == ClientError::Kind::offline || error.kind == ClientError::Kind::unauthorized ||
           error.kind == ClientError::Kind::notAuthenticated;
}

// A path that makes no address: refused before anything is sent.
ClientError unbuilt(const QString& path)
{
    // Status 0 says that no response stands behind the error.
    return ClientError::http(0, u"Could not build "_s + path).from(Provider::gitlab);
}

// The namespace of "group/sub/name": "group/sub".
QString ownerOf(const QString& pathWithNamespace)
{
    QStringList pieces = pathWithNamespace.split(u'/', Qt::SkipEmptyParts);
    // removeLast must not run on an empty list. A path of a single piece, such as "name", has no
    // namespace and gives the empty text.
    if (!pieces.isEmpty())
        pieces.removeLast();
    return pieces.join(u'/');
}

// Later first, none as the distant past; equal ones keep their order.
template <typename T, typename Date> void sortNewestFirst(QList<T>& list, Date date)
{
    // Two entries without a date compare as equal in both directions, which the sort needs for a
    // consistent order. Entries dated none, day 2 and day 5 come out as day 5, day 2, none.
    std::ranges::stable_sort(list, [&](const T& a, const T& b) {
        const std::optional<QDateTime> left = date(a);
        const std::optional<QDateTime> right = date(b);
        return left && (!right || *left > *right);
    });
}

// A diff's read key: a digest of both paths and the text, so that a mark
// outlives a branch move exactly when the file's change stayed the same.
QString readKey(const GitLabWire::Diff& diff)
{
    // Without a text there is nothing to digest, so the path is the key, and a mark then stays
    // with the file whatever its change becomes.
    if (diff.diff.isEmpty())
        return diff.newPath;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(diff.oldPath.toUtf8());
    // The zero byte keeps the parts apart: without it the paths "ab" and "c" would give the same
    // digest as "a" and "bc".
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(diff.newPath.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(diff.diff.toUtf8());
    // The prefix tells a digest from the bare path returned above.
    return u"diff-sha256:"_s + QString::fromLatin1(hash.result().toHex());
}

// Joins three answers into one record: the merge request, its commits, and the pipeline status of
// each commit, keyed by commit id.
PullRequest pullRequestOf(const GitLabWire::MergeRequest& request, const QList<GitLabWire::Commit>& commits,
                          const QHash<QString, QString>& statusByCommit)
{
    // `id` is GitLab's global id, while `number` is the iid, which counts within the project and
    // is what the merge request paths take; the two must not be swapped. The commit total is the
    // number of commits read, so it stops at the page size of that request. The file count is not
    // among the data read here and stays 0.
    PullRequest pull{
        .id = QString::number(request.id),
        .number = request.iid,
        .title = request.title,
        .isDraft = request.draft.value_or(false),
        .mergeable = GitLabWire::mergeableState(request.mergeStatus),
        .createdAt = request.createdAt,
        .updatedAt = request.updatedAt,
        .headRefOid = request.sha.value_or(QString()),
        .headRefName = request.sourceBranch,
        .baseRefName = request.targetBranch,
        .commits = {.totalCount = commits.size(), .nodes = {}},
        .fileCount = 0,
        .latestCommit = std::nullopt,
        .body = request.description,
    };
    for (const GitLabWire::Commit& commit : commits)
        pull.commits.nodes.append({commit.id, commit.title, commit.committedDate});
    // The checks are filled in when the head commit has a pipeline whose status has a matching
    // word. Otherwise latestCommit stays none, which says nothing about the checks rather than
    // that they failed.
    if (request.sha && statusByCommit.contains(*request.sha))
        if (const std::optional<QString> word = GitLabWire::rollupState(statusByCommit.value(*request.sha)))
            pull.latestCommit = PullRequest::LatestCommit{{word}};
    return pull;
}

// The answer to a merge, as far as it is read.
struct MergedAnswer {
    std::optional<QString> mergeCommitSha;
    static MergedAnswer read(WireReader& reader, const QJsonObject& object)
    {
        // Read as optional, so that an answer without a merge commit still counts as a good one.
        return MergedAnswer{reader.optionalText(object, "merge_commit_sha"_L1)};
    }
};

} // namespace

// One repository's facts, read as a recipe of requests one after another: the
// project, its open issues, its open merge requests, the pipelines, then the
// commits of each kept merge request. The read lives while one of its
// requests is pending and gathers what they gave; the requests end with
// their context.
struct GitLabClient::FactsRead : std::enable_shared_from_this<FactsRead> {
    // Takes its own copy of the client, so the read does not depend on the object that started it.
    FactsRead(GitLabClient client, QString path, const QObject* context, Done<RepositoryFacts> done)
        : client(std::move(client)), path(std::move(path)), context(context), done(std::move(done))
    {}

    // Each step starts the next one from its answer, so they must be entered through this first
    // one. A failure of the project, the issues or the merge requests ends the read with that
    // error; a failure of the pipelines or of some commits only leaves a gap in the facts.
    void readProject();
    void readIssues();
    void readMergeRequests();
    void readPipelines();
    // A failed read leaves that request without commits.
    void readCommits(qsizetype index);

    GitLabClient client;
    // "/projects/" and the encoded project path; each request adds its own ending.
    QString path;
    const QObject* context;
    Done<RepositoryFacts> done;
    GitLabWire::Project project;
    // Up to one more than is kept. The extra one shows that there are more and never becomes a
    // node.
    QList<GitLabWire::Issue> issues;
    QList<GitLabWire::MergeRequest> mergeRequests;
    // How many the answer held before the list was cut to the kept ones.
    qsizetype openMergeRequests = 0;
    // Newest first, as requested; facts() relies on it.
    QList<GitLabWire::Pipeline> pipelines;
    // Commit id to the status of its newest pipeline among those read.
    QHash<QString, QString> statusByCommit;
    // Grows by one with each answer of readCommits, in the order of mergeRequests.
    QList<PullRequest> pullRequests;

    RepositoryFacts facts() const
    {
        // Requests ask for one more than is kept, so a total of kept plus one means "more than
        // these". If 20 were kept, 21 open merge requests would give 20 nodes and a total of 21,
        // and 7 would give 7 and 7. The list must be complete by now, since the smaller total is
        // the size of pullRequests.
        RepositoryFacts facts{
            .id = QString::number(project.id),
            .nameWithOwner = project.pathWithNamespace,
            .pushedAt = project.lastActivityAt,
            .defaultBranchRef = std::nullopt,
            .issues = RepositoryFacts::IssueConnection{},
            .pullRequests = {.nodes = pullRequests,
                             .totalCount = openMergeRequests > GitLabClient::keptPerRepository
                                               ? qint64(GitLabClient::keptPerRepository + 1)
                                               : qint64(pullRequests.size())},
        };
        // A project without a default branch, such as an empty one, leaves the reference as none.
        if (project.defaultBranch) {
            facts.defaultBranchRef = RepositoryFacts::BranchRef{.name = *project.defaultBranch, .target = {}};
            // The list runs from newest to oldest, so the first match is the branch's latest
            // pipeline. With no match the branch keeps its name but has neither a commit nor a
            // check state.
            const auto onDefault = std::ranges::find(pipelines, project.defaultBranch, &GitLabWire::Pipeline::ref);
            if (onDefault != pipelines.end())
                facts.defaultBranchRef->target = RepositoryFacts::Target{
                    .history = std::nullopt,
                    .oid = onDefault->sha,
                    .checkRollupState = GitLabWire::rollupState(onDefault->status),
                };
        }
        // The total is capped in the same way as for merge requests, even if GitLab sends more
        // than was asked for.
        facts.issues->totalCount = std::min<qint64>(issues.size(), GitLabClient::keptPerRepository + 1);
        // first() needs a length within the list, hence the smaller of the two. Any state other
        // than "closed" reads as open.
        for (const GitLabWire::Issue& issue :
             issues.first(std::min<qsizetype>(issues.size(), GitLabClient::keptPerRepository)))
            facts.issues->nodes.append(Issue{
                .id = QString::number(issue.id),
                .number = issue.iid,
                .title = issue.title,
                .state = issue.state == u"closed"_s ? Issue::State::closed : Issue::State::open,
                .createdAt = issue.createdAt,
                .updatedAt = issue.updatedAt,
            });
        return facts;
    }
};

GitLabClient::GitLabClient(HTTPTransport& transport, TokenSource token, QUrl host, TokenStore store, Renewal renewal)
    : m_transport(transport), m_token(std::move(token)), m_host(std::move(host)), m_store(std::move(store)),
      m_renewal(std::move(renewal))
{}

QUrl GitLabClient::hostAddress(const Defaults& defaults)
{
    return configuredAddress(defaults, DefaultsKeys::gitlabBaseURL, DefaultsKeys::gitlabBaseURLAbsent);
}

// The source looks up the account under which the GitLab access token is stored.
GitLabClient::TokenSource GitLabClient::savedToken(TokenStore store)
{
    return store.source(TokenStore::accessTokenAccount(Provider::gitlab));
}

// GitLab takes the full project path as one segment of the address, so its slashes have to be
// encoded: "group/name" is sent as "group%2Fname".
QString GitLabClient::projectPath(const RepoSlug& slug)
{
    return QString::fromUtf8(DeviceFlow::percentEncoded(slug.text()));
}

// `path` has to start with a slash and be encoded already: the strict parsing below refuses a
// malformed address instead of mending it, and the caller then gets none.
std::optional<QUrl> GitLabClient::apiURL(const QString& path) const
{
    QString host = m_host.toString(QUrl::FullyEncoded);
    // Cuts every trailing slash, so that a host ending in "/gitlab/" leads to
    // "/gitlab/api/v4/user" and not to a double slash. A GitLab that lives below a path works for
    // the same reason.
    while (host.endsWith(u'/'))
        host.chop(1);
    const QUrl url(host + u"/api/v4"_s + path, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// GitLab accepts personal access tokens and OAuth tokens alike in a Bearer header, so the kind of
// token makes no difference here.
HTTPTransport::Request GitLabClient::getRequest(const QUrl& url, const QString& token)
{
    return HTTPTransport::Request{
        .url = url,
        .method = "GET",
        .headers = {{"Authorization", "Bearer " + token.toUtf8()},
                    {"Accept", "application/json"},
                    {"User-Agent", "Tavrin"}},
        .body = {},
        .timeout = requestTimeout,
    };
}

// Differs from getRequest in its method, body and content type. The content type has to match the
// encoding that formBody produces, or GitLab would not find the fields.
HTTPTransport::Request GitLabClient::formRequest(const QUrl& url, const QString& token, const QByteArray& method,
                                                 const Form& fields)
{
    return HTTPTransport::Request{
        .url = url,
        .method = method,
        .headers = {{"Authorization", "Bearer " + token.toUtf8()},
                    {"Accept", "application/json"},
                    {"Content-Type", "application/x-www-form-urlencoded"},
                    {"User-Agent", "Tavrin"}},
        .body = DeviceFlow::formBody(fields),
        .timeout = requestTimeout,
    };
}

// The judge that perform gives to AuthorizedRequest. An empty result accepts the response;
// anything else becomes the error that the caller sees, marked as GitLab's.
Checked GitLabClient::checkStatus(const HTTPTransport::Response& response)
{
    const int status = response.status;
    if (status >= 200 && status <= 299)
        return {};
    // A 429 that names a pause in numbers, say 30, gives an error that carries the 30. Without a
    // readable number the error says only that the limit was reached, with no time to wait for.
    if (status == 429) {
        if (const std::optional<double> pause = HTTPReply::headerNumber(response.header("retry-after")))
            return std::unexpected(ClientError::secondaryRateLimited(*pause).from(Provider::gitlab));
        return std::unexpected(ClientError::rateLimited(std::nullopt).from(Provider::gitlab));
    }
    // Has a kind of its own, so that readNext can report one rejected token instead of a list of
    // missing repositories.
    if (status == 401)
        return std::unexpected(ClientError::of(ClientError::Kind::unauthorized).from(Provider::gitlab));
    // GitLab's own message is preferred, and the plain body is the fallback. The status stays in
    // the error, because merge() tells a 409 from the rest by it.
    const std::optional<QString> message = GitLabWire::errorMessage(response.body);
    return std::unexpected(
        ClientError::http(status, message ? message : HTTPReply::bodyText(response.body)).from(Provider::gitlab));
}

// Takes a builder instead of a finished request, because the token is known only once
// AuthorizedRequest has it. The builder may run after the caller has returned, so it must own
// whatever it captures.
void GitLabClient::perform(std::function<HTTPTransport::Request(const QString& token)> build, const QObject* context,
                           Done<QByteArray> done) const
{
    (void)AuthorizedRequest::start(
        {
            .transport = m_transport,
            .token = m_token,
            .build = std::move(build),
            .judge = checkStatus,
            .forge = Provider::gitlab,
            .renewal = m_renewal,
            .store = m_store,
        },
        context, [done = std::move(done)](Forge::Result<HTTPTransport::Response> answer) {
            if (!answer)
                return done(std::unexpected(answer.error()));
            // The status was judged before this point, so the body alone is enough for the
            // callers.
            done(std::move(answer->body));
        });
}

void GitLabClient::getBody(const QString& path, const QObject* context, Done<QByteArray> done) const
{
    const std::optional<QUrl> url = apiURL(path);
    // A bad path is answered at once, inside this call; callers must be ready for `done` to run
    // before the function returns.
    if (!url)
        return done(std::unexpected(unbuilt(path)));
    perform([url = *url](const QString& token) { return getRequest(url, token); }, context, std::move(done));
}

void GitLabClient::sendForm(const QByteArray& method, const QString& path, const Form& fields, const QObject* context,
                            Done<QByteArray> done) const
{
    const std::optional<QUrl> url = apiURL(path);
    if (!url)
        return done(std::unexpected(unbuilt(path)));
    // The method and the fields are copied into the builder, since the caller's own may be gone
    // when the request is built.
    perform([url = *url, method, fields](const QString& token) { return formRequest(url, token, method, fields); },
            context, std::move(done));
}

void GitLabClient::login(const QObject* context, Done<std::optional<QString>> done) const
{
    get<GitLabWire::User>(u"/user"_s, context, [done = std::move(done)](Forge::Result<GitLabWire::User> user) {
        if (!user)
            return done(std::unexpected(user.error()));
        // Always a name: none, which the shared interface allows, is not used for GitLab.
        done(std::optional(user->username));
    });
}

void GitLabClient::repositories(const QObject* context, Done<QList<RepositorySummary>> done) const
{
    // One page is read, ordered by latest activity, so a user with more projects than fit sees the
    // most recently active ones. `membership=true` leaves out public projects the user does not
    // belong to.
    get<QList<GitLabWire::Project>>(
        u"/projects?membership=true&per_page=%1&order_by=last_activity_at"_s.arg(projectsPerPage), context,
        [done = std::move(done)](Forge::Result<QList<GitLabWire::Project>> projects) {
            if (!projects)
                return done(std::unexpected(projects.error()));
            QList<RepositorySummary> summaries;
            // The name is the last piece of the path, not the display name, so that owner, slash
            // and name give back the path the API knows. Anything but "public" counts as private,
            // "internal" included. The time of the last push is approximated by the last activity.
            for (const GitLabWire::Project& project : *projects)
                summaries.append(RepositorySummary{
                    .id = QString::number(project.id),
                    .name = project.path,
                    .ownerLogin = ownerOf(project.pathWithNamespace),
                    .isPrivate = project.visibility != u"public"_s,
                    .isArchived = project.archived,
                    .pushedAt = project.lastActivityAt,
                    .repositoryDescription = project.description,
                    .defaultBranchName = project.defaultBranch,
                    .packagesOnly = false,
                });
            RepositorySummary::sortForPicker(summaries);
            done(std::move(summaries));
        });
}

void GitLabClient::read(const QList<RepoSlug>& slugs, const QObject* context, Done<ForgeRead> done) const
{
    // The chain starts with nothing read and no failures. An empty list of slugs is answered at
    // once with an empty read.
    readNext(slugs, {}, {}, context, std::move(done));
}

// Handles one repository per call and passes all its state on by value, so nothing is shared
// between steps and no two repositories are read at once.
void GitLabClient::readNext(QList<RepoSlug> rest, ForgeRead read, QList<ClientError> failures, const QObject* context,
                            Done<ForgeRead> done) const
{
    if (rest.isEmpty()) {
        // The whole read fails only if nothing was read and each failure is of the same connection
        // or sign-in kind. Three repositories that all fail as offline give one offline error. Two
        // that answer 404 give an empty read without an error, and one success among offline
        // failures gives that one.
        const bool allFailedAlike =
            read.facts.isEmpty() && !failures.isEmpty() && failsEveryRepository(failures.front()) &&
            std::ranges::all_of(failures,
                                [&](const ClientError& error) { return error.kind == failures.front().kind; });
        if (allFailedAlike)
            return done(std::unexpected(failures.front()));
        return done(std::move(read));
    }
    const RepoSlug slug = rest.takeFirst();
    // The callback carries a copy of the client, so the chain goes on even if the object it began
    // on is gone. It is `mutable` so that the gathered state can be moved to the next step and not
    // copied.
    repositoryFacts(
        slug, context,
        [client = *this, slug, rest = std::move(rest), read = std::move(read), failures = std::move(failures), context,
         done = std::move(done)](Forge::Result<RepositoryFacts> facts) mutable {
            // A repository that failed is just missing from the facts; its error is seen only when
            // all of them fail alike.
            if (facts)
                read.facts.insert(slug, std::move(*facts));
            else
                failures.append(facts.error());
            client.readNext(std::move(rest), std::move(read), std::move(failures), context, std::move(done));
        });
}

void GitLabClient::repositoryFacts(const RepoSlug& slug, const QObject* context, Done<RepositoryFacts> done) const
{
    // The pointer made here is dropped on return, and from then on the pending callback keeps the
    // read alive. It has to be made as a shared pointer, because shared_from_this throws on an
    // object that none owns.
    std::make_shared<FactsRead>(*this, u"/projects/"_s + projectPath(slug), context, std::move(done))->readProject();
}

void GitLabClient::FactsRead::readProject()
{
    // Comes first because the facts cannot be built without the project: if it cannot be reached,
    // no further request is sent.
    client.get<GitLabWire::Project>(path, context, [self = shared_from_this()](Result<GitLabWire::Project> project) {
        if (!project)
            return self->done(std::unexpected(project.error()));
        self->project = std::move(*project);
        self->readIssues();
    });
}

void GitLabClient::FactsRead::readIssues()
{
    // One more than is kept, so that facts() can tell "exactly full" from "more than full".
    client.get<QList<GitLabWire::Issue>>(
        path + u"/issues?state=opened&per_page=%1"_s.arg(keptPerRepository + 1), context,
        [self = shared_from_this()](Result<QList<GitLabWire::Issue>> issues) {
            if (!issues)
                return self->done(std::unexpected(issues.error()));
            self->issues = std::move(*issues);
            self->readMergeRequests();
        });
}

void GitLabClient::FactsRead::readMergeRequests()
{
    client.get<QList<GitLabWire::MergeRequest>>(
        path + u"/merge_requests?state=opened&per_page=%1"_s.arg(keptPerRepository + 1), context,
        [self = shared_from_this()](Result<QList<GitLabWire::MergeRequest>> requests) {
            if (!requests)
                return self->done(std::unexpected(requests.error()));
            // Counted before the cut below, as the shortened list no longer shows whether there
            // were more.
            self->openMergeRequests = requests->size();
            // The extra merge request is dropped here, so its commits are never asked for.
            self->mergeRequests = requests->first(std::min<qsizetype>(requests->size(), keptPerRepository));
            self->readPipelines();
        });
}

void GitLabClient::FactsRead::readPipelines()
{
    // Descending ids put the newest pipeline first. Both the loop below and the search in facts()
    // take the first match and would pick an old status in any other order.
    client.get<QList<GitLabWire::Pipeline>>(
        path + u"/pipelines?per_page=%1&order_by=id&sort=desc"_s.arg(pipelinesPerRepository), context,
        [self = shared_from_this()](Result<QList<GitLabWire::Pipeline>> pipelines) {
            // A failure counts as no pipelines: the facts then lack their check states but are
            // still delivered.
            self->pipelines = pipelines.value_or(QList<GitLabWire::Pipeline>{});
            // Newest first: each commit keeps its newest pipeline's status.
            for (const GitLabWire::Pipeline& pipeline : self->pipelines)
                if (!self->statusByCommit.contains(pipeline.sha))
                    self->statusByCommit.insert(pipeline.sha, pipeline.status);
            self->readCommits(0);
        });
}

void GitLabClient::FactsRead::readCommits(qsizetype index)
{
    // Reached at once when there are no open merge requests. This is the one place where a read
    // ends well.
    if (index == mergeRequests.size())
        return done(facts());
    // The commits cost one request for each kept merge request, on top of the four before: three
    // merge requests make seven requests in all, sent one after another. The iid, not the id, goes
    // into the path.
    client.get<QList<GitLabWire::Commit>>(
        path + u"/merge_requests/%1/commits?per_page=%2"_s.arg(mergeRequests[index].iid).arg(commitsPerMergeRequest),
        context, [self = shared_from_this(), index](Result<QList<GitLabWire::Commit>> commits) {
            // The list of merge requests does not change any more, so the index still names the
            // one that was asked about.
            self->pullRequests.append(pullRequestOf(self->mergeRequests[index],
                                                    commits.value_or(QList<GitLabWire::Commit>{}),
                                                    self->statusByCommit));
            self->readCommits(index + 1);
        });
}

// GitLab's diffs come without line counts, so they are counted from the text. The patch lines
// "-a", "+b", "+c" give 2 additions, 1 deletion and 3 changes; a diff without text gives zeros.
QList<ChangedFile> GitLabClient::diffPage(const QList<GitLabWire::Diff>& diffs)
{
    QList<ChangedFile> files;
    for (const GitLabWire::Diff& diff : diffs) {
        qint64 additions = 0;
        qint64 deletions = 0;
        for (const QStringView line : QStringView(diff.diff).split(u'\n')) {
            if (line.startsWith(u'+') && !line.startsWith(u"+++"))
                ++additions;
            else if (line.startsWith(u'-') && !line.startsWith(u"---"))
                ++deletions;
        }
        // The first flag that is set decides, so a new or deleted file is never called renamed.
        // The words are the ones GitHub uses for the same states.
        QString status = u"modified"_s;
        if (diff.newFile)
            status = u"added"_s;
        else if (diff.deletedFile)
            status = u"removed"_s;
        else if (diff.renamedFile)
            status = u"renamed"_s;
        // `sha` holds the read key and not the id of a blob. A deleted file goes under its old
        // path, any other under its new one. An empty diff gives no patch at all, which is
        // different from an empty patch.
        files.append(ChangedFile{
            .sha = readKey(diff),
            .filename = diff.deletedFile ? diff.oldPath : diff.newPath,
            .status = status,
            .additions = additions,
            .deletions = deletions,
            .changes = additions + deletions,
            .patch = diff.diff.isEmpty() ? std::nullopt : std::optional(diff.diff),
            .blobURL = std::nullopt,
        });
    }
    return files;
}

void GitLabClient::changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                                Done<QList<ChangedFile>> done) const
{
    // arg() applies to the last literal alone, before the pieces are joined. This matters because
    // an encoded project path contains "%2F", whose "%2" arg() would take for a placeholder. The
    // text ends in "page=" so that the page number can be added for each request.
    const QString pathStart = u"/projects/"_s + projectPath(slug) +
                              u"/merge_requests/%1/diffs?per_page=%2&page="_s.arg(number).arg(diffsPerPage);
    // ChangedFilePages asks for the pages through this function. The page size it is told has to
    // be the one in the address, so both come from diffsPerPage.
    ChangedFilePages::read(
        [client = *this, pathStart](int page, const QObject* context, Done<QList<ChangedFile>> done) {
            client.get<QList<GitLabWire::Diff>>(pathStart + QString::number(page), context,
                                                [done = std::move(done)](Result<QList<GitLabWire::Diff>> diffs) {
                                                    if (!diffs)
                                                        return done(std::unexpected(diffs.error()));
                                                    done(diffPage(*diffs));
                                                });
        },
        {.filesPerPage = diffsPerPage, .maximumPages = maximumDiffPages}, context, std::move(done));
}

void GitLabClient::branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const
{
    // One page is read, so branches beyond branchesPerPage are not listed.
    get<QList<GitLabWire::Branch>>(
        u"/projects/"_s + projectPath(slug) + u"/repository/branches?per_page=%1"_s.arg(branchesPerPage), context,
        [done = std::move(done)](Forge::Result<QList<GitLabWire::Branch>> branches) {
            if (!branches)
                return done(std::unexpected(branches.error()));
            QList<BranchSummary> summaries;
            for (const GitLabWire::Branch& branch : *branches)
                summaries.append(BranchSummary{
                    .name = branch.name,
                    .isDefault = branch.isDefault,
                    .headOid = branch.commit.id,
                    .subject = branch.commit.title,
                    .committedAt = branch.commit.committedDate,
                });
            // The request names no order, so the branches are sorted here by the date of their
            // head commit; ones without a date go last.
            sortNewestFirst(summaries, [](const BranchSummary& branch) { return branch.committedAt; });
            done(std::move(summaries));
        });
}

void GitLabClient::closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                                 Done<QList<ClosedChange>> done) const
{
    // One request covers merged and closed ones, but it brings open ones too, so twice the limit
    // is asked for. With a limit of 10, 20 are requested; if 13 of them are open, the answer has
    // 7. The wider type keeps the doubling from overflowing an int.
    get<QList<GitLabWire::MergeRequest>>(
        u"/projects/"_s + projectPath(slug) +
            u"/merge_requests?state=all&per_page=%1&order_by=updated_at"_s.arg(2 * qint64(limit)),
        context, [limit, done = std::move(done)](Forge::Result<QList<GitLabWire::MergeRequest>> requests) {
            if (!requests)
                return done(std::unexpected(requests.error()));
            QList<ClosedChange> closed;
            for (const GitLabWire::MergeRequest& request : *requests) {
                // Checked before anything is added, so a limit of 0 gives an empty list.
                if (closed.size() == limit)
                    break;
                // Skips open merge requests and any other state that is not final.
                if (request.state != u"merged"_s && request.state != u"closed"_s)
                    continue;
                // The merge date comes first, and the closing date serves those closed without a
                // merge. The order is that of the answer, by latest update, not by finishing date.
                closed.append(ClosedChange{
                    .number = request.iid,
                    .nodeID = QString::number(request.id),
                    .title = request.title,
                    .headRefOid = request.sha.value_or(QString()),
                    .headRefName = request.sourceBranch,
                    .baseRefName = request.targetBranch,
                    .wasMerged = request.state == u"merged"_s,
                    .finishedAt = request.mergedAt ? request.mergedAt : request.closedAt,
                    .url = request.webUrl,
                });
            }
            done(std::move(closed));
        });
}

// For requests where an accepted status is all that counts: the body is dropped unread, so an odd
// answer cannot turn a done write into a failure.
void GitLabClient::write(const QByteArray& method, const QString& path, const Form& fields, const QObject* context,
                         Done<void> done) const
{
    sendForm(method, path, fields, context, [done = std::move(done)](Forge::Result<QByteArray> body) {
        if (!body)
            return done(std::unexpected(body.error()));
        done({});
    });
}

// GitLab needs just the new name and a starting point, which it takes as `ref`. The unnamed
// parameters belong to the shared interface and are not used.
void GitLabClient::createBranch(const RepoSlug& slug, const QString&, const QString& name, const QString&,
                                const QString& base, const QObject* context, Done<void> done) const
{
    write("POST", u"/projects/"_s + projectPath(slug) + u"/repository/branches"_s,
          {{u"branch"_s, name}, {u"ref"_s, base}}, context, std::move(done));
}

// Shared by openChange and openDraftChange, which differ in the title alone.
void GitLabClient::open(const RepoSlug& slug, const QString& head, const QString& base, const QString& title,
                        const QString& body, const QObject* context, Done<OpenedChange> done) const
{
    sendForm("POST", u"/projects/"_s + projectPath(slug) + u"/merge_requests"_s,
             {{u"source_branch"_s, head}, {u"target_branch"_s, base}, {u"title"_s, title}, {u"description"_s, body}},
             context, [done = std::move(done)](Forge::Result<QByteArray> answer) {
                 if (!answer)
                     return done(std::unexpected(answer.error()));
                 // GitLab has opened it whatever the answer says; sending
                 // again would open a second one.
                 const auto created = decoded<GitLabWire::CreatedMergeRequest>(*answer);
                 // Gives a record with default values in place of an error, so the caller must
                 // expect a success that carries no number and no address.
                 if (!created)
                     return done(OpenedChange{});
                 done(OpenedChange{
                     .number = created->iid,
                     .nodeID = QString::number(created->id),
                     .headRefOid = created->sha.value_or(QString()),
                     .url = created->webUrl,
                 });
             });
}

void GitLabClient::openChange(const RepoSlug& slug, const QString&, const QString& head, const QString& base,
                              const QString& title, const QString& body, const QObject* context,
                              Done<OpenedChange> done) const
{
    open(slug, head, base, title, body, context, std::move(done));
}

void GitLabClient::openDraftChange(const RepoSlug& slug, const QString&, const QString& head, const QString& base,
                                   const QString& title, const QString& body, const QObject* context,
                                   Done<OpenedChange> done) const
{
    // For GitLab the title is what makes a draft; there is no separate field to send.
    open(slug, head, base, draftTitle(title), body, context, std::move(done));
}

// A title that has the prefix is left alone, so it is not added twice: "Fix" becomes "Draft: Fix",
// and "Draft: Fix" stays.
QString GitLabClient::draftTitle(const QString& title)
{
    return title.startsWith(u"Draft:") ? title : u"Draft: "_s + title;
}

QString GitLabClient::readyTitle(const QString& title)
{
    // Built once and kept, as the pattern never changes. It is tied to the start of the title and
    // ignores case: "[draft] Fix" and "wip: Fix" both become "Fix", while "Fix draft: parsing"
    // stays whole.
    static const QRegularExpression marker(uR"(^\s*(\[draft\]|\(draft\)|draft:|wip:)\s*)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    // remove() changes the text in place, so it works on a copy.
    QString ready = title;
    return ready.remove(marker);
}

// Taking the marker off the title is what makes the merge request ready. The title given should be
// the current one, because it replaces whatever GitLab holds.
void GitLabClient::markReady(const RepoSlug& slug, qint64 number, const QString&, const QString& title,
                             const QObject* context, Done<void> done) const
{
    write("PUT", u"/projects/"_s + projectPath(slug) + u"/merge_requests/"_s + QString::number(number),
          {{u"title"_s, readyTitle(title)}}, context, std::move(done));
}

void GitLabClient::updateDescription(const RepoSlug& slug, qint64 number, const QString&, const QString& body,
                                     const QObject* context, Done<void> done) const
{
    // The description is the one field sent, so the title and the branches keep their values.
    write("PUT", u"/projects/"_s + projectPath(slug) + u"/merge_requests/"_s + QString::number(number),
          {{u"description"_s, body}}, context, std::move(done));
}

void GitLabClient::retarget(const RepoSlug& slug, qint64 number, const QString&, const QString& base,
                            const QObject* context, Done<void> done) const
{
    // Moves the merge request to another target branch; the source branch and the texts are not
    // sent and so stay.
    write("PUT", u"/projects/"_s + projectPath(slug) + u"/merge_requests/"_s + QString::number(number),
          {{u"target_branch"_s, base}}, context, std::move(done));
}

void GitLabClient::merge(const RepoSlug& slug, qint64 number, const QString&, const QString& expectedHeadOid,
                         MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
                         Done<QString> done) const
{
    // GitLab refuses the merge when the head is no longer this commit. Without the field it would
    // merge whatever had been pushed in the meantime.
    Form fields{{u"sha"_s, expectedHeadOid}};
    switch (method) {
    // Answered inside this call, before anything is sent: the merge request is untouched.
    case MergeMethod::rebase:
        return done(std::unexpected(
            ClientError::http(0, u"GitLab decides rebase-vs-merge on the project, not per merge. Pick squash or merge "
                                 u"in Settings, or set the project's merge method to fast-forward."_s)
                .from(Provider::gitlab)));
    case MergeMethod::squash:
        fields.append({u"squash"_s, u"true"_s});
        break;
    case MergeMethod::merge:
        // Sent outright and not left out, so that a squash choice stored on the merge request does
        // not decide in its place.
        fields.append({u"squash"_s, u"false"_s});
        break;
    }
    // Without a message GitLab writes its own text. A squash can still end in a merge commit on
    // top of the squashed one, so the merge text is sent for both methods and the squash text for
    // squash alone.
    if (message) {
        fields.append({u"merge_commit_message"_s, message->mergeCommitMessage(slug)});
        if (method == MergeMethod::squash)
            fields.append({u"squash_commit_message"_s, message->squashCommitMessage()});
    }
    sendForm("PUT", u"/projects/"_s + projectPath(slug) + u"/merge_requests/%1/merge"_s.arg(number), fields, context,
             [done = std::move(done)](Forge::Result<QByteArray> answer) {
                 if (!answer) {
                     // Only here does a conflict mean the head moved: the
                     // merge names the head it expects.
                     if (answer.error().kind == ClientError::Kind::http && answer.error().status == 409)
                         return done(std::unexpected(ClientError::http(409, branchMovedText).from(Provider::gitlab)));
                     // Every other refusal goes on unchanged, with GitLab's own message.
                     return done(std::unexpected(answer.error()));
                 }
                 // Merged all the same when the answer names no commit.
                 const auto merged = decoded<MergedAnswer>(*answer);
                 // The empty text covers two cases, an answer that names no merge commit and one
                 // that cannot be decoded. Neither is an error, so callers must not take an empty
                 // id for a failed merge.
                 done(merged ? merged->mergeCommitSha.value_or(QString()) : QString());
             });
}

// Answers at once with an error and sends nothing, so a caller always has to handle the failure
// for GitLab.
void GitLabClient::pipeline(const RepoSlug&, const QString&, const QObject*, Done<CommitPipeline> done) const
{
    done(std::unexpected(ClientError::http(0, u"Tavrin doesn't read GitLab pipelines yet."_s)));
}
