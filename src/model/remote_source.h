#pragma once

#include "model/distant_past.h"
#include "model/provider.h"
#include "model/synced_entity.h"

#include <QStringList>
#include <QUrl>

#include <optional>

class Project;

// The code repository a project is tied to, with what the last forge read found.
class RemoteSource : public SyncedEntity<RemoteSource> {
public:
    static constexpr auto tableName = "remotes";
    static const EntityDescription& entityDescription();

protected:
    const QSet<QString>& localColumns() const override;

public:
    RemoteSource(QString owner, QString repo, QString nodeID, Provider provider);
    explicit RemoteSource(LoadingTag tag) : SyncedEntity(tag) {}

    QString owner() const { return m_owner; }
    void setOwner(QString v) { assign(m_owner, std::move(v)); }
    QString repo() const { return m_repo; }
    void setRepo(QString v) { assign(m_repo, std::move(v)); }
    QString nodeID() const { return m_nodeID; }
    void setNodeID(QString v) { assign(m_nodeID, std::move(v)); }
    QString providerRaw() const { return m_providerRaw; }
    void setProviderRaw(QString v) { assign(m_providerRaw, std::move(v)); }
    // GitHub for every text other than exactly "gitlab".
    Provider provider() const;
    QDateTime lastSyncedAt() const { return m_lastSyncedAt; }
    void setLastSyncedAt(QDateTime v) { assign(m_lastSyncedAt, std::move(v)); }
    bool lastSyncFailed() const { return m_lastSyncFailed; }
    void setLastSyncFailed(bool v) { assign(m_lastSyncFailed, v); }
    std::optional<QDateTime> cachedPushedAt() const { return m_cachedPushedAt; }
    void setCachedPushedAt(std::optional<QDateTime> v) { assign(m_cachedPushedAt, std::move(v)); }
    int cachedOpenIssueCount() const { return m_cachedOpenIssueCount; }
    void setCachedOpenIssueCount(int v) { assign(m_cachedOpenIssueCount, v); }
    QString cachedDefaultBranch() const { return m_cachedDefaultBranch; }
    void setCachedDefaultBranch(QString v) { assign(m_cachedDefaultBranch, std::move(v)); }
    QString cachedDefaultBranchOid() const { return m_cachedDefaultBranchOid; }
    void setCachedDefaultBranchOid(QString v) { assign(m_cachedDefaultBranchOid, std::move(v)); }
    std::optional<QString> cachedDefaultBranchChecksRaw() const { return m_cachedDefaultBranchChecksRaw; }
    void setCachedDefaultBranchChecksRaw(std::optional<QString> v)
    {
        assign(m_cachedDefaultBranchChecksRaw, std::move(v));
    }
    QStringList importedIssueIDs() const { return m_importedIssueIDs; }
    void setImportedIssueIDs(QStringList v) { assign(m_importedIssueIDs, std::move(v)); }
    QStringList reviewChecklist() const { return m_reviewChecklist; }
    void setReviewChecklist(QStringList v) { assign(m_reviewChecklist, std::move(v)); }

    // "owner/repo", as stored.
    QString fullName() const;
    // The repository among the stack caches: providerRaw ":" owner "/" repo, letter case as stored.
    QString key() const;
    // Whether the cached facts are too old to show as current: the last read
    // failed, or got through more than an hour before now. Never before the
    // first read has got through.
    bool isStale(const QDateTime& now) const;
    // The repository's page on its forge; none when owner and name do not form
    // a valid web address.
    std::optional<QUrl> webURL() const;
    // The page of one pull request (GitHub) or merge request (GitLab).
    std::optional<QUrl> changeURL(qint64 number) const;

    Project* project() const { return m_project; }
    void setProject(Project* project);

private:
    friend class Project;
    QString m_owner;
    QString m_repo;
    QString m_nodeID;
    QString m_providerRaw = rawText(Provider::github);
    QDateTime m_lastSyncedAt = distantPast();
    bool m_lastSyncFailed = false;
    std::optional<QDateTime> m_cachedPushedAt;
    int m_cachedOpenIssueCount = 0;
    QString m_cachedDefaultBranch;
    QString m_cachedDefaultBranchOid;
    std::optional<QString> m_cachedDefaultBranchChecksRaw;
    QStringList m_importedIssueIDs;
    QStringList m_reviewChecklist;
    Project* m_project = nullptr;
};
