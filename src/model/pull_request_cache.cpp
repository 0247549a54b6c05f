#include "model/pull_request_cache.h"

#include "model/age_text.h"
#include "model/project.h"
#include "model/remote_source.h"


using namespace Qt::StringLiterals;

PullRequestCache::PullRequestCache() : m_createdAt(QDateTime::currentDateTimeUtc()), m_updatedAt(m_createdAt) {}

PullRequestCache::PullRequestCache(QString nodeID, int number, QString title, QString headRefOid, QString baseRefName,
                                   QString headRefName, bool isDraft, MergeableState mergeable, QDateTime createdAt,
                                   QDateTime updatedAt, int changedFileCount, QList<CachedCommit> commits,
                                   std::optional<CIState> checks, std::optional<QString> body, Project* project)
    : m_nodeID(std::move(nodeID)), m_number(number), m_title(std::move(title)), m_headRefOid(std::move(headRefOid)),
      m_baseRefName(std::move(baseRefName)), m_headRefName(std::move(headRefName)), m_isDraft(isDraft),
      m_mergeableRaw(rawText(mergeable)), m_createdAt(std::move(createdAt)), m_updatedAt(std::move(updatedAt)),
      m_changedFileCount(changedFileCount), m_commits(std::move(commits)), m_body(std::move(body))
{
    setChecks(checks);
    if (project)
        setProject(project);
}

void PullRequestCache::setProject(Project* project)
{
    relate(*this, &PullRequestCache::m_project, project, &Project::m_pullRequests);
}

MergeableState PullRequestCache::mergeable() const
{
    return fromRawText<MergeableState>(m_mergeableRaw).value_or(MergeableState::unknown);
}

std::optional<CIState> PullRequestCache::checks() const
{
    return m_checksRaw ? fromRawText<CIState>(*m_checksRaw) : std::nullopt;
}

void PullRequestCache::setChecks(std::optional<CIState> state)
{
    setChecksRaw(state ? std::optional(rawText(*state)) : std::nullopt);
}

bool PullRequestCache::isGitLab() const
{
    const RemoteSource* remote = m_project ? m_project->remote() : nullptr;
    return remote && remote->provider() == Provider::gitlab;
}

QString PullRequestCache::ageText(const QDateTime& now) const
{
    return ::ageText(m_createdAt, now);
}

const EntityDescription& PullRequestCache::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("PullRequestCache"), [] { return ModelObject::make<PullRequestCache>(LoadingTag{}); },
        {attribute("nodeID", &PullRequestCache::m_nodeID), attribute("number", &PullRequestCache::m_number),
         attribute("title", &PullRequestCache::m_title), attribute("headRefOid", &PullRequestCache::m_headRefOid),
         attribute("baseRefName", &PullRequestCache::m_baseRefName),
         attribute("headRefName", &PullRequestCache::m_headRefName), attribute("isDraft", &PullRequestCache::m_isDraft),
         attribute("mergeableRaw", &PullRequestCache::m_mergeableRaw),
         attribute("createdAt", &PullRequestCache::m_createdAt), attribute("updatedAt", &PullRequestCache::m_updatedAt),
         attribute("changedFileCount", &PullRequestCache::m_changedFileCount),
         attribute("commits", &PullRequestCache::m_commits), attribute("checksRaw", &PullRequestCache::m_checksRaw),
         attribute("body", &PullRequestCache::m_body)},
        {toOne("project", &PullRequestCache::m_project, "Project", "pullRequests")});
    return description;
}
