#include "model/remote_source.h"

#include "model/project.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 freshForMSecs = 3600 * 1000;

} // namespace

RemoteSource::RemoteSource(QString owner, QString repo, QString nodeID, Provider provider)
    : owner_(std::move(owner)), repo_(std::move(repo)), nodeID_(std::move(nodeID)), providerRaw_(rawText(provider))
{}

void RemoteSource::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relateOne(*this, &RemoteSource::project_, project, &Project::remote_);
}

Provider RemoteSource::provider() const
{
    return fromRawText<Provider>(providerRaw_).value_or(Provider::github);
}

QString RemoteSource::fullName() const
{
    return owner_ + u'/' + repo_;
}

QString RemoteSource::key() const
{
    return providerRaw_ + u':' + fullName();
}

bool RemoteSource::isStale(const QDateTime& now) const
{
    if (lastSyncedAt_ <= distantPast())
        return false;
    return lastSyncFailed_ || lastSyncedAt_.msecsTo(now) > freshForMSecs;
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
        {idAttribute(), awaitedParentAttribute(), updatedAtAttribute(), attribute("owner", &RemoteSource::owner_),
         attribute("repo", &RemoteSource::repo_), attribute("nodeID", &RemoteSource::nodeID_),
         attribute("providerRaw", &RemoteSource::providerRaw_), attribute("lastSyncedAt", &RemoteSource::lastSyncedAt_),
         attribute("lastSyncFailed", &RemoteSource::lastSyncFailed_),
         attribute("cachedPushedAt", &RemoteSource::cachedPushedAt_),
         attribute("cachedOpenIssueCount", &RemoteSource::cachedOpenIssueCount_),
         attribute("cachedDefaultBranch", &RemoteSource::cachedDefaultBranch_),
         attribute("cachedDefaultBranchOid", &RemoteSource::cachedDefaultBranchOid_),
         attribute("cachedDefaultBranchChecksRaw", &RemoteSource::cachedDefaultBranchChecksRaw_),
         attribute("importedIssueIDs", &RemoteSource::importedIssueIDs_),
         attribute("reviewChecklist", &RemoteSource::reviewChecklist_)},
        {toOne("project", &RemoteSource::project_, "Project", "remote")});
    return description;
}

const QSet<QString>& RemoteSource::localColumns() const
{
    // What the forge last said, which each computer reads for itself.
    static const QSet<QString> local{QStringLiteral("lastSyncedAt"), QStringLiteral("lastSyncFailed"), QStringLiteral("cachedPushedAt"), QStringLiteral("cachedOpenIssueCount"), QStringLiteral("cachedDefaultBranchOid"), QStringLiteral("cachedDefaultBranchChecksRaw")};
    return local;
}
