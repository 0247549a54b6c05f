#pragma once

#include "code/workspace/deletion_list.h"

class BranchWork;
class CheckoutAgents;
class CheckoutScan;
class RepositoryCheckouts;

// The delete-worktree dialog's list: every checkout of the workspace's
// repository but the main one, in the order git lists them, each keyed by its
// folder. A worktree goes with its folder; its branch stays. One with
// uncommitted or untracked work goes only on the second press, and one a
// coding agent works in does not go at all until the agent stops.
class WorktreeDeletion : public DeletionList {
    Q_OBJECT

public:
    // The linked checkouts of `checkouts`, removed through `work`; the agents
    // and the scan change the rows' tags. All four outlive the list.
    WorktreeDeletion(RepositoryCheckouts& checkouts, BranchWork& work, const CheckoutAgents& agents,
                     const CheckoutScan& scan, QObject* parent = nullptr);

    Texts texts() const override;

protected:
    QStringList keys() const override;
    Row row(const QString& key) const override;
    QString pickedMessage(const QString& key) const override;
    bool isBlocked(const QString& key) const override;
    void run(const QString& key, Force force, std::function<void(Outcome)> finish) override;

private:
    const RepositoryCheckouts& m_checkouts;
    BranchWork& m_work;
};
