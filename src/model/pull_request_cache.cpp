#include "model/pull_request_cache.h"

#include "model/age_text.h"
#include "model/project.h"
#include "model/remote_source.h"


using namespace Qt::StringLiterals;

PullRequestCache::PullRequestCache() : createdAt_(QDateTime::currentDateTimeUtc()), updatedAt_(createdAt_) {}

PullRequestCache::PullRequestCache(QString nodeID, int number, QString title, QString headRefOid, QString baseRefName,
                                   QString headRefName, bool isDraft, MergeableState mergeable, QDateTime createdAt,
                                   QDateTime updatedAt, int changedFileCount, QList<CachedCommit> commits,
                                   std::optional<CIState> checks, std::optional<QString> body, Project* project)
    : nodeID_(std::move(nodeID)), number_(number), title_(std::move(title)), headRefOid_(std::move(headRefOid)),
      baseRefName_(std::move(baseRefName)), headRefName_(std::move(headRefName)), isDraft_(isDraft),
      mergeableRaw_(rawText(mergeable)), createdAt_(std::move(createdAt)), updatedAt_(std::move(updatedAt)),
      changedFileCount_(changedFileCount), commits_(std::move(commits)), body_(std::move(body))
{
    setChecks(checks);
    if (project)
        setProject(project);
}

void PullRequestCache::setProject(Project* project)
{
    relate(*this, &PullRequestCache::project_, project, &Project::pullRequests_);
}

MergeableState PullRequestCache::mergeable() const
{
    return fromRawText<MergeableState>(mergeableRaw_).value_or(MergeableState::unknown);
}

std::optional<CIState> PullRequestCache::checks() const
{
    return checksRaw_ ? fromRawText<CIState>(*checksRaw_) : std::nullopt;
}

void PullRequestCache::setChecks(std::optional<CIState> state)
{
    setChecksRaw(state ? std::optional(rawText(*state)) : std::nullopt);
}

bool PullRequestCache::isGitLab() const
{
    const RemoteSource* remote = project_ ? project_->remote() : nullptr;
    return remote && remote->provider() == Provider::gitlab;
}

QString PullRequestCache::ageText(const QDateTime& now) const
{
    return ::ageText(createdAt_, now);
}

const EntityDescription& PullRequestCache::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("PullRequestCache"), [] { return ModelObject::make<PullRequestCache>(LoadingTag{}); },
        {attribute("nodeID", &PullRequestCache::nodeID_), attribute("number", &PullRequestCache::number_),
         attribute("title", &PullRequestCache::title_), attribute("headRefOid", &PullRequestCache::headRefOid_),
         attribute("baseRefName", &PullRequestCache::baseRefName_),
         attribute("headRefName", &PullRequestCache::headRefName_), attribute("isDraft", &PullRequestCache::isDraft_),
         attribute("mergeableRaw", &PullRequestCache::mergeableRaw_),
         attribute("createdAt", &PullRequestCache::createdAt_), attribute("updatedAt", &PullRequestCache::updatedAt_),
         attribute("changedFileCount", &PullRequestCache::changedFileCount_),
         attribute("commits", &PullRequestCache::commits_), attribute("checksRaw", &PullRequestCache::checksRaw_),
         attribute("body", &PullRequestCache::body_)},
        {toOne("project", &PullRequestCache::project_, "Project", "pullRequests")});
    return description;
}
