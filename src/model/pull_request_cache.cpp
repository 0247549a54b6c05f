#include "model/pull_request_cache.h"

#include "model/project.h"
#include "model/remote_source.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// "1 minute" below two, "N minutes" from two on.
QString countText(qint64 count, QLatin1StringView unit)
{
    if (count < 2)
        return u"1 "_s + unit;
    return QString::number(count) + u' ' + unit + u's';
}

} // namespace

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
    const double hours = double(createdAt_.msecsTo(now)) / 1000.0 / 3600.0;
    // std::round takes halves away from zero.
    if (hours < 1)
        return countText(qint64(std::round(hours * 60)), "minute"_L1);
    if (hours < 24)
        return countText(qint64(std::round(hours)), "hour"_L1);
    return countText(qint64(std::round(hours / 24)), "day"_L1);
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
