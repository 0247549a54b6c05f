#pragma once

#include "code/workspace/deletion_list.h"

class CodeWorkspace;

// The delete-worktree dialog's list: every checkout of the workspace's
// repository but the main one, in the order git lists them, each keyed by its
// folder. A worktree goes with its folder; its branch stays. One with
// uncommitted or untracked work goes only on the second press, and one a
// coding agent works in does not go at all until the agent stops.
class WorktreeDeletion : public DeletionList {
    Q_OBJECT

public:
    // `workspace` outlives the list.
    explicit WorktreeDeletion(CodeWorkspace& workspace, QObject* parent = nullptr);

    Texts texts() const override;

protected:
    QStringList keys() const override;
    Row row(const QString& key) const override;
    QString pickedMessage(const QString& key) const override;
    bool isBlocked(const QString& key) const override;
    void run(const QString& key, Force force, std::function<void(Outcome)> finish) override;

private:
    CodeWorkspace& m_workspace;
};
