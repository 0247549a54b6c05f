#pragma once

#include "model/distant_past.h"
#include "model/provider.h"
#include "model/syncable.h"

#include <QStringList>
#include <QUrl>

#include <optional>

class Project;

// The code repository a project is tied to, with what the last forge read found.
class RemoteSource : public Syncable {
public:
    static constexpr auto tableName = "remotes";
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    QString syncTableName() const override { return QString::fromLatin1(tableName); }

protected:
    const QSet<QString>& localColumns() const override;

public:

    RemoteSource(QString owner, QString repo, QString nodeID, Provider provider);
    explicit RemoteSource(LoadingTag tag) : Syncable(tag) {}

    QString owner() const { return owner_; }
    void setOwner(QString v) { assign(owner_, std::move(v)); }
    QString repo() const { return repo_; }
    void setRepo(QString v) { assign(repo_, std::move(v)); }
    QString nodeID() const { return nodeID_; }
    void setNodeID(QString v) { assign(nodeID_, std::move(v)); }
    QString providerRaw() const { return providerRaw_; }
    void setProviderRaw(QString v) { assign(providerRaw_, std::move(v)); }
    // GitHub for every text other than exactly "gitlab".
    Provider provider() const;
    QDateTime lastSyncedAt() const { return lastSyncedAt_; }
    void setLastSyncedAt(QDateTime v) { assign(lastSyncedAt_, std::move(v)); }
    bool lastSyncFailed() const { return lastSyncFailed_; }
    void setLastSyncFailed(bool v) { assign(lastSyncFailed_, v); }
    std::optional<QDateTime> cachedPushedAt() const { return cachedPushedAt_; }
    void setCachedPushedAt(std::optional<QDateTime> v) { assign(cachedPushedAt_, std::move(v)); }
    int cachedOpenIssueCount() const { return cachedOpenIssueCount_; }
    void setCachedOpenIssueCount(int v) { assign(cachedOpenIssueCount_, v); }
    QString cachedDefaultBranch() const { return cachedDefaultBranch_; }
    void setCachedDefaultBranch(QString v) { assign(cachedDefaultBranch_, std::move(v)); }
    QString cachedDefaultBranchOid() const { return cachedDefaultBranchOid_; }
    void setCachedDefaultBranchOid(QString v) { assign(cachedDefaultBranchOid_, std::move(v)); }
    std::optional<QString> cachedDefaultBranchChecksRaw() const { return cachedDefaultBranchChecksRaw_; }
    void setCachedDefaultBranchChecksRaw(std::optional<QString> v)
    {
        assign(cachedDefaultBranchChecksRaw_, std::move(v));
    }
    QStringList importedIssueIDs() const { return importedIssueIDs_; }
    void setImportedIssueIDs(QStringList v) { assign(importedIssueIDs_, std::move(v)); }
    QStringList reviewChecklist() const { return reviewChecklist_; }
    void setReviewChecklist(QStringList v) { assign(reviewChecklist_, std::move(v)); }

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

    Project* project() const { return project_; }
    void setProject(Project* project);

private:
    friend class Project;
    QString owner_;
    QString repo_;
    QString nodeID_;
    QString providerRaw_ = rawText(Provider::github);
    QDateTime lastSyncedAt_ = distantPast();
    bool lastSyncFailed_ = false;
    std::optional<QDateTime> cachedPushedAt_;
    int cachedOpenIssueCount_ = 0;
    QString cachedDefaultBranch_;
    QString cachedDefaultBranchOid_;
    std::optional<QString> cachedDefaultBranchChecksRaw_;
    QStringList importedIssueIDs_;
    QStringList reviewChecklist_;
    Project* project_ = nullptr;
};
