#include "forge/pull_request_refresh.h"

#include "model/project.h"
#include "model/pull_request_cache.h"
#include "platform/store/model_context.h"

#include <QHash>

namespace {

QList<CachedCommit> cachedCommits(const PullRequest& request)
{
    QList<CachedCommit> commits;
    commits.reserve(request.commits.nodes.size());
    for (const PullRequest::Commit& commit : request.commits.nodes)
        commits.append(CachedCommit{commit.oid, commit.messageHeadline, commit.committedDate});
    return commits;
}

void update(PullRequestCache& row, const PullRequest& request)
{
    // A read that counts no files for an unmoved head has most likely not
    // counted them yet; the count already known stays.
    const bool fileCountStays = request.fileCount == 0 && row.headRefOid() == request.headRefOid;
    row.setNumber(int(request.number));
    row.setTitle(request.title);
    row.setHeadRefOid(request.headRefOid);
    row.setHeadRefName(request.headRefName);
    row.setBaseRefName(request.baseRefName);
    row.setIsDraft(request.isDraft);
    row.setMergeable(request.mergeable);
    row.setUpdatedAt(request.updatedAt);
    if (!fileCountStays)
        row.setChangedFileCount(int(request.fileCount));
    row.setCommits(cachedCommits(request));
    row.setChecks(request.checksState());
    row.setBody(request.body);
}

} // namespace

void refreshPullRequests(const QList<PullRequest>& pullRequests, ListExtent listing, Project& project,
                         ModelContext& context)
{
    QHash<QString, PullRequestCache*> unmatched;
    for (PullRequestCache* row : project.pullRequests())
        if (!unmatched.contains(row->nodeID()))
            unmatched.insert(row->nodeID(), row);

    for (const PullRequest& request : pullRequests) {
        if (PullRequestCache* row = unmatched.take(request.id)) {
            update(*row, request);
            continue;
        }
        ModelObject::make<PullRequestCache>(
            request.id, int(request.number), request.title, request.headRefOid, request.baseRefName,
            request.headRefName, request.isDraft, request.mergeable, request.createdAt, request.updatedAt,
            int(request.fileCount), cachedCommits(request), request.checksState(), request.body, &project);
    }
    if (listing == ListExtent::partial)
        return;
    for (PullRequestCache* gone : std::as_const(unmatched)) {
        const QString nodeID = gone->nodeID();
        QList<PullRequestCache*> kept = project.pullRequests();
        kept.removeIf([&](const PullRequestCache* row) { return row->nodeID() == nodeID; });
        project.setPullRequests(kept);
        context.remove(gone);
    }
}
