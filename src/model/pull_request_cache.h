#pragma once

#include "model/cached_commit.h"
#include "model/ci_state.h"
#include "model/mergeable_state.h"
#include "platform/store/model_object.h"

#include <optional>

class Project;

// An open pull or merge request of a project's repository, as last read from
// the forge. Not synced: every Mac reads it from the forge itself.
class PullRequestCache : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    // A request with every attribute at its default, opened and changed now.
    PullRequestCache();
    PullRequestCache(QString nodeID, int number, QString title, QString headRefOid, QString baseRefName,
                     QString headRefName, bool isDraft, MergeableState mergeable, QDateTime createdAt,
                     QDateTime updatedAt, int changedFileCount, QList<CachedCommit> commits,
                     std::optional<CIState> checks, std::optional<QString> body, Project* project);
    explicit PullRequestCache(LoadingTag) {}

    QString nodeID() const { return m_nodeID; }
    void setNodeID(QString v) { assign(m_nodeID, std::move(v)); }
    int number() const { return m_number; }
    void setNumber(int v) { assign(m_number, v); }
    QString title() const { return m_title; }
    void setTitle(QString v) { assign(m_title, std::move(v)); }
    QString headRefOid() const { return m_headRefOid; }
    void setHeadRefOid(QString v) { assign(m_headRefOid, std::move(v)); }
    QString baseRefName() const { return m_baseRefName; }
    void setBaseRefName(QString v) { assign(m_baseRefName, std::move(v)); }
    QString headRefName() const { return m_headRefName; }
    void setHeadRefName(QString v) { assign(m_headRefName, std::move(v)); }
    bool isDraft() const { return m_isDraft; }
    void setIsDraft(bool v) { assign(m_isDraft, v); }
    QString mergeableRaw() const { return m_mergeableRaw; }
    void setMergeableRaw(QString v) { assign(m_mergeableRaw, std::move(v)); }
    // Unknown for every text that names no state.
    MergeableState mergeable() const;
    void setMergeable(MergeableState state) { setMergeableRaw(rawText(state)); }
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(QDateTime v) { assign(m_createdAt, std::move(v)); }
    QDateTime updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(QDateTime v) { assign(m_updatedAt, std::move(v)); }
    int changedFileCount() const { return m_changedFileCount; }
    void setChangedFileCount(int v) { assign(m_changedFileCount, v); }
    QList<CachedCommit> commits() const { return m_commits; }
    void setCommits(QList<CachedCommit> v) { assign(m_commits, std::move(v)); }
    std::optional<QString> checksRaw() const { return m_checksRaw; }
    void setChecksRaw(std::optional<QString> v) { assign(m_checksRaw, std::move(v)); }
    // No state when the text is absent or names no state.
    std::optional<CIState> checks() const;
    void setChecks(std::optional<CIState> state);
    std::optional<QString> body() const { return m_body; }
    void setBody(std::optional<QString> v) { assign(m_body, std::move(v)); }

    // A merge request of GitLab: the project's remote says so exactly ("gitlab").
    bool isGitLab() const;
    // How long the request has been open, in whole minutes, hours or days
    // rounded to the nearest: "1 minute", "45 minutes", "2 hours", "3 days".
    QString ageText(const QDateTime& now) const;

    Project* project() const { return m_project; }
    void setProject(Project* project);

private:
    friend class Project;
    QString m_nodeID;
    int m_number = 0;
    QString m_title;
    QString m_headRefOid;
    QString m_baseRefName;
    QString m_headRefName;
    bool m_isDraft = false;
    QString m_mergeableRaw = rawText(MergeableState::unknown);
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
    int m_changedFileCount = 0;
    QList<CachedCommit> m_commits;
    std::optional<QString> m_checksRaw;
    std::optional<QString> m_body;
    Project* m_project = nullptr;
};
