#pragma once

#include "code/workspace/agent_at_work.h"
#include "git/git_branches.h"
#include "git/git_worktrees.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CheckoutAgents;
class CheckoutScan;
class CheckoutSwitch;
class RepositoryCheckouts;

// The branches of a workspace's current checkout and the work on them:
// listing them, deleting one, switching the checkout to another, making a
// worktree for one and removing a merged one's worktree. It lives on the
// interface thread; git runs on the pool, and a result is applied only while
// the checkout it was started for is still the current one. The checkouts
// themselves, and opening one, stay the workspace's.
class BranchWork : public QObject {
    Q_OBJECT

public:
    // A merged branch whose worktree is offered for removal.
    struct Cleanup {
        QString tree;
        QString branch;
        // The commit the branch had when it was merged.
        std::optional<QString> mergedHead;
        QString ref;

        friend bool operator==(const Cleanup&, const Cleanup&) = default;
    };

    // The checkouts and their agents and scan, and the switch to another
    // checkout, all outlive the work.
    BranchWork(RepositoryCheckouts& checkouts, CheckoutAgents& agents, const CheckoutScan& scan,
               CheckoutSwitch& checkoutSwitch);

    // The current checkout's branches, shown at once and again after a fetch.
    void load();
    const GitBranches::List& branches() const { return m_branches; }
    // Lists the branches again only when the refs changed since the last
    // list.
    void check();
    bool isChecking() const { return m_isChecking; }
    // Deletes a branch through git; the outcome arrives in `done`.
    void deleteBranch(const QString& branch, Force force, std::function<void(GitBranches::Deletion)> done);
    // Local branches that no checkout has checked out, in list order.
    QStringList freeBranches() const;

    // Removes the linked worktree at `folder`; its branch stays. The main
    // checkout is never removed. Unless forced, a worktree holding
    // uncommitted or untracked work stays and `changed` arrives; a coding
    // agent at work there keeps it whatever `force` says. A window on the
    // folder moves to the main checkout first.
    void deleteWorktree(const QString& folder, Force force, std::function<void(GitWorktrees::Deletion)> done);
    // The agent at work in `folder`; none while no agent works there.
    std::optional<AgentAtWork> workingAgent(const QString& folder) const;

    // Makes a linked worktree for `branch` beside the main working tree and
    // opens it; one at a time.
    void makeWorktree(const QString& branch);
    // Makes the worktree of a handed-over task (`GitWorktrees::addForTask`)
    // and hands the outcome to `made`; nothing while another is being made
    // (false).
    using Made = std::function<void(const std::expected<QString, WorktreeError>& made)>;
    bool makeTaskWorktree(const QString& branch, const QString& base, Made made);
    const std::optional<QString>& makingWorktree() const { return m_makingWorktree; }
    // How a choice of branch ended: nothing when the window is on the branch
    // now, else why it is not, which the notice says too.
    using Switched = std::function<void(const std::optional<QString>& refusal)>;
    // The location picker's choice: another checkout that has the branch
    // opens, else the current checkout switches to it in place (or makes the
    // branch first). `switched` hears how it ended, once.
    void chooseBranch(const QString& branch, GitBranches::Creating creating, Switched switched = {});
    bool isSwitching() const { return m_isSwitching; }
    // Why the current checkout cannot switch branches: its uncommitted
    // changes. Absent when it can.
    std::optional<QString> switchRefusal() const;

    const std::optional<Cleanup>& cleanup() const { return m_cleanup; }
    void setCleanup(const std::optional<Cleanup>& cleanup);
    // Removes the offered worktree, and its branch while it still is the
    // merged commit; a worktree that stays says why in a notice. While an
    // agent works there, only a worktree without uncommitted work goes.
    void cleanUp();

Q_SIGNALS:
    void branchesChanged();
    // `makingWorktree`, `isSwitching` or `cleanup` changed.
    void progressChanged();
    // What the work has to say in the workspace's one-line message; none
    // takes the message away.
    void notice(const std::optional<QString>& text);

private:
    // Shows the list read under `ticket` unless a list whose read began later
    // is shown already (false).
    bool showList(quint64 ticket, const GitBranches::List& branches);
    void switchInPlace(const QString& branch, GitBranches::Creating creating, const Switched& switched);
    // The worktree's removal once its changes were looked at.
    void removeWorktree(const QString& folder, Force force, const QString& repository,
                        std::function<void(GitWorktrees::Deletion)> done);
    // Makes a worktree with `add` while `makingWorktree` names the branch.
    bool make(const QString& branch, std::function<std::expected<QString, WorktreeError>(const QString& main)> add,
              Made made);
    // Moves a window on `folder` to the main checkout at `repository` before
    // the folder goes; false when a tab of it did not save.
    bool leave(const QString& folder, const QString& repository);
    // The offered worktree's removal through git, and its branch's.
    void removeMerged(const Cleanup& offered, const QString& repository);

    RepositoryCheckouts& m_checkouts;
    CheckoutAgents& m_agents;
    const CheckoutScan& m_scan;
    CheckoutSwitch& m_switch;
    GitBranches::List m_branches;
    std::optional<QString> m_signature;
    // Every read of the list takes the next ticket when it starts.
    quint64 m_listTicket = 0;
    quint64 m_shownTicket = 0;
    bool m_isChecking = false;
    bool m_checkAgain = false;
    std::optional<QString> m_makingWorktree;
    bool m_isSwitching = false;
    std::optional<Cleanup> m_cleanup;
};
