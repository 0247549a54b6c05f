#include "model/remote_source.h"

#include "model/project.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 freshForMSecs = 3600 * 1000;

} // namespace

RemoteSource::RemoteSource(QString owner, QString repo, QString nodeID, Provider provider)
    : m_owner(std::move(owner)), m_repo(std::move(repo)), m_nodeID(std::move(nodeID)), m_providerRaw(rawText(provider))
{}

void RemoteSource::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relateOne(*this, &RemoteSource::m_project, project, &Project::m_remote);
}

Provider RemoteSource::provider() const
{
    return fromRawText<Provider>(m_providerRaw).value_or(Provider::github);
}

QString RemoteSource::fullName() const
{
    return m_owner + u'/' + m_repo;
}

QString RemoteSource::key() const
{
    return m_providerRaw + u':' + fullName();
}

bool RemoteSource::isStale(const QDateTime& now) const
{
    if (m_lastSyncedAt <= distantPast())
        return false;
    return m_lastSyncFailed || m_lastSyncedAt.msecsTo(now) > freshForMSecs;
}

std::optional<QUrl> RemoteSource::webURL() const
{
    const QString base = provider() == Provider::gitlab ? u"https://gitlab.com/"_s : u"https://github.com/"_s;
    const QUrl url(base + fullName(), QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

std::optional<QUrl> RemoteSource::changeURL(qint64 number) const
{
    std::optional<QUrl> url = webURL();
    if (!url)
        return std::nullopt;
    const QString path = provider() == Provider::gitlab ? u"-/merge_requests/"_s : u"pull/"_s;
    url->setPath(url->path(QUrl::FullyEncoded) + u'/' + path + QString::number(number), QUrl::StrictMode);
    return url;
}

const EntityDescription& RemoteSource::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("RemoteSource"), [] { return ModelObject::make<RemoteSource>(LoadingTag{}); },
        {idAttribute(), awaitedParentAttribute(), updatedAtAttribute(), attribute("owner", &RemoteSource::m_owner),
         attribute("repo", &RemoteSource::m_repo), attribute("nodeID", &RemoteSource::m_nodeID),
         attribute("providerRaw", &RemoteSource::m_providerRaw), attribute("lastSyncedAt", &RemoteSource::m_lastSyncedAt),
         attribute("lastSyncFailed", &RemoteSource::m_lastSyncFailed),
         attribute("cachedPushedAt", &RemoteSource::m_cachedPushedAt),
         attribute("cachedOpenIssueCount", &RemoteSource::m_cachedOpenIssueCount),
         attribute("cachedDefaultBranch", &RemoteSource::m_cachedDefaultBranch),
         attribute("cachedDefaultBranchOid", &RemoteSource::m_cachedDefaultBranchOid),
         attribute("cachedDefaultBranchChecksRaw", &RemoteSource::m_cachedDefaultBranchChecksRaw),
         attribute("importedIssueIDs", &RemoteSource::m_importedIssueIDs),
         attribute("reviewChecklist", &RemoteSource::m_reviewChecklist)},
        {toOne("project", &RemoteSource::m_project, "Project", "remote")});
    return description;
}

const QSet<QString>& RemoteSource::localColumns() const
{
    // What the forge last said, which each computer reads for itself.
    static const QSet<QString> local{QStringLiteral("lastSyncedAt"), QStringLiteral("lastSyncFailed"), QStringLiteral("cachedPushedAt"), QStringLiteral("cachedOpenIssueCount"), QStringLiteral("cachedDefaultBranchOid"), QStringLiteral("cachedDefaultBranchChecksRaw")};
    return local;
}
