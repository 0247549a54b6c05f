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

    QString nodeID() const { return nodeID_; }
    void setNodeID(QString v) { assign(nodeID_, std::move(v)); }
    int number() const { return number_; }
    void setNumber(int v) { assign(number_, v); }
    QString title() const { return title_; }
    void setTitle(QString v) { assign(title_, std::move(v)); }
    QString headRefOid() const { return headRefOid_; }
    void setHeadRefOid(QString v) { assign(headRefOid_, std::move(v)); }
    QString baseRefName() const { return baseRefName_; }
    void setBaseRefName(QString v) { assign(baseRefName_, std::move(v)); }
    QString headRefName() const { return headRefName_; }
    void setHeadRefName(QString v) { assign(headRefName_, std::move(v)); }
    bool isDraft() const { return isDraft_; }
    void setIsDraft(bool v) { assign(isDraft_, v); }
    QString mergeableRaw() const { return mergeableRaw_; }
    void setMergeableRaw(QString v) { assign(mergeableRaw_, std::move(v)); }
    // Unknown for every text that names no state.
    MergeableState mergeable() const;
    void setMergeable(MergeableState state) { setMergeableRaw(rawText(state)); }
    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(QDateTime v) { assign(createdAt_, std::move(v)); }
    QDateTime updatedAt() const { return updatedAt_; }
    void setUpdatedAt(QDateTime v) { assign(updatedAt_, std::move(v)); }
    int changedFileCount() const { return changedFileCount_; }
    void setChangedFileCount(int v) { assign(changedFileCount_, v); }
    QList<CachedCommit> commits() const { return commits_; }
    void setCommits(QList<CachedCommit> v) { assign(commits_, std::move(v)); }
    std::optional<QString> checksRaw() const { return checksRaw_; }
    void setChecksRaw(std::optional<QString> v) { assign(checksRaw_, std::move(v)); }
    // No state when the text is absent or names no state.
    std::optional<CIState> checks() const;
    void setChecks(std::optional<CIState> state);
    std::optional<QString> body() const { return body_; }
    void setBody(std::optional<QString> v) { assign(body_, std::move(v)); }

    // A merge request of GitLab: the project's remote says so exactly ("gitlab").
    bool isGitLab() const;
    // How long the request has been open, in whole minutes, hours or days
    // rounded to the nearest: "1 minute", "45 minutes", "2 hours", "3 days".
    QString ageText(const QDateTime& now) const;

    Project* project() const { return project_; }
    void setProject(Project* project);

private:
    friend class Project;
    QString nodeID_;
    int number_ = 0;
    QString title_;
    QString headRefOid_;
    QString baseRefName_;
    QString headRefName_;
    bool isDraft_ = false;
    QString mergeableRaw_ = rawText(MergeableState::unknown);
    QDateTime createdAt_;
    QDateTime updatedAt_;
    int changedFileCount_ = 0;
    QList<CachedCommit> commits_;
    std::optional<QString> checksRaw_;
    std::optional<QString> body_;
    Project* project_ = nullptr;
};
