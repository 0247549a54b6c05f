/*
 * Runs git's branch and worktree operations in the background and applies their results on the
 * owner's thread. Operations copy the current folder when they start, and list results are dropped
 * if the checkout has changed by the time they return. Reads of the branch list also carry a
 * ticket, so that showList can turn away one that was overtaken. Removing a worktree first moves
 * the window off it, and making one or switching a branch is guarded by a progress flag that is
 * cleared when git returns.
 */
#include "code/workspace/branch_work.h"

#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/checkout_switch.h"
#include "code/workspace/repository_checkouts.h"
#include "git/git_ref_name.h"
#include "platform/background_work.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The signature of the refs of the repository at `folder`; absent when it
// cannot be opened.
std::optional<QString> branchSignatureAt(const QString& folder)
{
    const auto repository = GitRepository::open(folder);
    if (!repository)
        return std::nullopt;
    return GitBranches::refSignature((*repository)->commonDir());
}

struct ListedBranches {
    GitBranches::List list;
    std::optional<QString> signature;
};

ListedBranches listBranches(const QString& folder)
{
    // The signature is read first: a branch made while git lists them then
    // changes the next signature, so a later check lists them again, where
    // read after the list it would hide that branch for good.
    const std::optional<QString> signature = branchSignatureAt(folder);
    return {GitBranches::list(folder), signature};
}

void tellSwitched(const BranchWork::Switched& switched, const std::optional<QString>& refusal)
{
    if (switched)
        switched(refusal);
}

} // namespace

BranchWork::BranchWork(RepositoryCheckouts& checkouts, CheckoutAgents& agents, const CheckoutScan& scan,
                       CheckoutSwitch& checkoutSwitch)
    : m_checkouts(checkouts), m_agents(agents), m_scan(scan), m_switch(checkoutSwitch)
{}

void BranchWork::load()
{
    if (!m_checkouts.checkout())
        return;
    // A copy for the pool thread, which must not touch the members, and the value that the
    // callbacks compare with to notice a changed checkout.
    const QString folder = *m_checkouts.checkout();
    // The local list shows at once, origin's news once the fetch is back.
    runInBackground(
        this, [folder] { return listBranches(folder); },
        [this, folder, ticket = ++m_listTicket](const ListedBranches& local) {
            if (m_checkouts.checkout() != folder)
                return;
            // The signature is kept only with the list it belongs to. Storing it for a rejected
            // list would make check take the older list on screen for a current one.
            if (showList(ticket, local.list))
                m_signature = local.signature;
            runInBackground(
                this,
                [folder] {
                    GitBranches::fetch(folder);
                    return listBranches(folder);
                },
                [this, folder, ticket = ++m_listTicket](const ListedBranches& fetched) {
                    // This ticket is drawn when the second read starts, so it is higher than that
                    // of the local list. A deletion's read that starts during the fetch is higher
                    // still, and the fetched list then loses if it arrives last.
                    if (m_checkouts.checkout() == folder && showList(ticket, fetched.list))
                        m_signature = fetched.signature;
                });
        });
}

void BranchWork::check()
{
    if (!m_checkouts.checkout())
        return;
    // A check asked for while one runs may come from refs the running one read
    // before they changed: it runs again once that one ends.
    if (m_isChecking) {
        m_checkAgain = true;
        return;
    }
    m_isChecking = true;
    m_checkAgain = false;
    const QString folder = *m_checkouts.checkout();
    // Every path out of the callbacks below has to call this. Otherwise the running flag would
    // stay set and each later check would only note a repeat that never starts. Several requests
    // during one run collapse into a single repeat.
    const auto finish = [this] {
        m_isChecking = false;
        if (m_checkAgain)
            check();
    };
    runInBackground(
        this, [folder] { return branchSignatureAt(folder); },
        [this, folder, finish](const std::optional<QString>& signature) {
            // A matching signature means the refs are as they were for the list shown, so the
            // listing is saved. A changed checkout ends the run as well, because the signature
            // describes the former folder.
            if (m_checkouts.checkout() != folder || signature == m_signature) {
                finish();
                return;
            }
            runInBackground(
                this, [folder] { return GitBranches::list(folder); },
                [this, folder, signature, finish, ticket = ++m_listTicket](const GitBranches::List& list) {
                    if (m_checkouts.checkout() == folder && showList(ticket, list))
                        m_signature = signature;
                    finish();
                });
        });
}

// The result reaches `done` even if the checkout has changed meanwhile, while the list is read
// again only for the same checkout. If this object goes away first, `done` is not called.
void BranchWork::deleteBranch(const QString& branch, Force force, std::function<void(GitBranches::Deletion)> done)
{
    if (!m_checkouts.checkout()) {
        done(GitBranches::Deletion::failed(QStringLiteral("No checkout is open.")));
        return;
    }
    Q_EMIT notice(std::nullopt);
    const QString folder = *m_checkouts.checkout();
    runInBackground(
        this, [branch, force, folder] { return GitBranches::deleteBranch(branch, force, folder); },
        [this, folder, done = std::move(done)](const GitBranches::Deletion& deletion) {
            switch (deletion.kind) {
            case GitBranches::Deletion::Kind::failed:
                Q_EMIT notice(deletion.message);
                break;
            case GitBranches::Deletion::Kind::unmerged:
                // No notice here: an unmerged branch is an answer for the caller, who may come
                // back with force.
                break;
            case GitBranches::Deletion::Kind::deleted:
                if (m_checkouts.checkout() == folder) {
                    runInBackground(
                        this, [folder] { return GitBranches::list(folder); },
                        [this, folder, ticket = ++m_listTicket](const GitBranches::List& list) {
                            // The stored signature stays as it was, since none was read with this
                            // list. The next check compares against that older one and may list
                            // once more.
                            if (m_checkouts.checkout() == folder)
                                showList(ticket, list);
                        });
                }
                break;
            }
            // Called once the new read has started but before its list arrives, so freeBranches
            // can still contain the deleted branch at this moment.
            done(deletion);
        });
}

QStringList BranchWork::freeBranches() const
{
    QStringList free;
    for (const QString& name : m_branches.local) {
        if (!m_checkouts.worktreeForBranch(name))
            free.append(name);
    }
    return free;
}

void BranchWork::deleteWorktree(const QString& folder, Force force, std::function<void(GitWorktrees::Deletion)> done)
{
    const auto main = std::ranges::find_if(m_checkouts.checkouts(), &GitRepository::Worktree::isMain);
    // Without a known main checkout there is nowhere to run git from or to move the window to, so
    // that case is refused like the main checkout itself. The end test must come before the
    // iterator is used.
    if (main == m_checkouts.checkouts().cend() || CheckoutPath::samePath(main->path, folder)) {
        done(GitWorktrees::Deletion::failed(QStringLiteral("The main checkout stays.")));
        return;
    }
    Q_EMIT notice(std::nullopt);
    const QString repository = main->path;
    if (force == Force::yes) {
        // Force skips only the look for changes; removeWorktree still asks about a working agent.
        removeWorktree(folder, force, repository, std::move(done));
        return;
    }
    runInBackground(
        this, [folder] { return GitWorktrees::hasChanges(folder); },
        [this, folder, repository, done = std::move(done)](bool changed) mutable {
            // Nothing has been moved or removed yet, so the caller can ask the user and call again
            // with force.
            if (changed) {
                done(GitWorktrees::Deletion::changed());
                return;
            }
            removeWorktree(folder, Force::no, repository, std::move(done));
        });
}

std::optional<AgentAtWork> BranchWork::workingAgent(const QString& folder) const
{
    // The lookup is a callable that may not be set, and calling it unset must be avoided; no
    // lookup counts as no agent.
    if (!m_agents.agentAt)
        return std::nullopt;
    const AgentAtWork agent = m_agents.agentAt(folder);
    return agent.working ? std::optional(agent) : std::nullopt;
}

void BranchWork::removeWorktree(const QString& folder, Force force, const QString& repository,
                                std::function<void(GitWorktrees::Deletion)> done)
{
    // The path is cleaned first because a trailing slash would leave the file name empty:
    // "/work/fix/" gives "fix".
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    // Asked last, right before git runs: an agent may have started while the
    // changes were looked at, and its work would go with the folder.
    if (const auto agent = workingAgent(folder)) {
        done(GitWorktrees::Deletion::failed(agent->name(QStringLiteral("An agent")) +
                                            QStringLiteral(" is working in ") + name +
                                            QStringLiteral(", so it stays until the agent stops.")));
        return;
    }
    // The window has to be off the folder before git deletes it. A tab that doesn't save stops the
    // removal while its file still has a home.
    if (!leave(folder, repository)) {
        done(GitWorktrees::Deletion::failed(QStringLiteral("Couldn't delete ") + name +
                                            QStringLiteral(": a tab of it didn't save.")));
        return;
    }
    runInBackground(
        this, [folder, force, repository] { return GitWorktrees::remove(folder, force, repository); },
        [this, folder, done = std::move(done)](const GitWorktrees::Deletion& deletion) {
            if (deletion.kind == GitWorktrees::Deletion::Kind::failed)
                Q_EMIT notice(deletion.message);
            if (deletion.kind == GitWorktrees::Deletion::Kind::deleted)
                m_agents.forgetWorktree(folder);
            // Reloaded whatever the outcome, so the listed checkouts match the disk before `done`
            // runs.
            m_checkouts.reloadCheckouts();
            done(deletion);
        });
}

void BranchWork::makeWorktree(const QString& branch)
{
    make(
        branch, [branch](const QString& main) { return GitWorktrees::add(branch, main); },
        [this, branch](const std::expected<QString, WorktreeError>& made) {
            if (!made) {
                Q_EMIT notice(QStringLiteral("Couldn't make a worktree for ") + branch + QStringLiteral(": ") +
                              made.error().message);
                return;
            }
            // The reload comes first because the lookup below searches the listed checkouts, and
            // the new worktree is not among them until then.
            m_checkouts.reloadCheckouts();
            if (const auto worktree = m_checkouts.worktreeForBranch(branch))
                m_switch.openCheckout(worktree->path);
        });
}

bool BranchWork::makeTaskWorktree(const QString& branch, const QString& base, Made made)
{
    return make(
        branch, [branch, base](const QString& main) { return GitWorktrees::addForTask(branch, base, main); },
        std::move(made));
}

// Shared by both ways of making a worktree, which differ only in `add`. That function runs on the
// pool, so it may use only what it captured and the main path it is given. A false return means
// nothing was started and `made` will not be called.
bool BranchWork::make(const QString& branch,
                      std::function<std::expected<QString, WorktreeError>(const QString& main)> add, Made made)
{
    if (m_makingWorktree)
        return false;
    const auto main = std::ranges::find_if(m_checkouts.checkouts(), &GitRepository::Worktree::isMain);
    if (main == m_checkouts.checkouts().cend())
        return false;
    Q_EMIT notice(std::nullopt);
    m_makingWorktree = branch;
    Q_EMIT progressChanged();
    runInBackground(
        this, [add = std::move(add), folder = main->path] { return add(folder); },
        [this, made = std::move(made)](const std::expected<QString, WorktreeError>& outcome) {
            // Cleared before `made` runs, so a callback that starts another worktree is not turned
            // away by the one that just ended.
            m_makingWorktree.reset();
            Q_EMIT progressChanged();
            made(outcome);
        });
    return true;
}

// The checks go from cheap to costly, and each early exit tells the caller its outcome before
// returning. Only a switch in place gets as far as running git.
void BranchWork::chooseBranch(const QString& branch, GitBranches::Creating creating, Switched switched)
{
    // Capturing by reference is enough here, as this helper is used only before the function
    // returns; switchInPlace needs a copy for its callback.
    const auto tell = [&switched](const std::optional<QString>& refusal) { tellSwitched(switched, refusal); };
    if (!m_checkouts.checkout()) {
        tell(QStringLiteral("No checkout is open."));
        return;
    }
    if (m_isSwitching) {
        tell(QStringLiteral("Another switch is running."));
        return;
    }
    // Already being there counts as success, even with changed files, because nothing has to move.
    if (m_checkouts.currentWorktree() == branch) {
        tell(std::nullopt);
        return;
    }
    // Typed names and names made from tasks or sent by agents are refused
    // here, before anything is saved or asked.
    if (!GitRefName::isValidBranch(branch)) {
        const QString refusal =
            QStringLiteral("Couldn't switch to ") + branch + QStringLiteral(": ") + GitRefName::invalidBranchReason();
        Q_EMIT notice(refusal);
        tell(refusal);
        return;
    }
    if (creating == GitBranches::Creating::no) {
        // Skipped for a branch to be created, which goes to git in place. The path comparison
        // keeps the current checkout from being taken for another one that has the branch.
        if (const auto other = m_checkouts.worktreeForBranch(branch);
            other && QDir::cleanPath(QDir(other->path).absolutePath()) != *m_checkouts.checkout()) {
            // Opening the other checkout runs no git switch, so changed files here don't stand in
            // the way; only an unsaved tab does.
            tell(m_switch.openCheckout(other->path) ? std::nullopt
                                                    : std::optional(QStringLiteral("A tab didn't save.")));
            return;
        }
    }
    switchInPlace(branch, creating, switched);
}

std::optional<QString> BranchWork::switchRefusal() const
{
    const qsizetype changed = m_scan.changedFiles().size();
    if (changed == 0)
        return std::nullopt;
    // One changed file reads "1 file has" and three read "3 files have", to which the shared
    // sentence below is added.
    const QString count =
        changed == 1 ? QStringLiteral("1 file has") : QString::number(changed) + QStringLiteral(" files have");
    return count +
           QStringLiteral(" changes that aren't committed. Commit them \u2014 or ask Claude to \u2014 before "
                          "switching, so they stay on ") +
           m_checkouts.currentWorktree().value_or(QStringLiteral("this branch")) + u'.';
}

void BranchWork::setCleanup(const std::optional<Cleanup>& cleanup)
{
    // Setting the same offer again stays silent, so listeners hear only real changes.
    if (m_cleanup == cleanup)
        return;
    m_cleanup = cleanup;
    Q_EMIT progressChanged();
}

void BranchWork::cleanUp()
{
    if (!m_cleanup)
        return;
    const auto main = std::ranges::find_if(m_checkouts.checkouts(), &GitRepository::Worktree::isMain);
    if (main == m_checkouts.checkouts().cend())
        return;
    // The offer is copied and then withdrawn before any work starts, so a second press finds
    // nothing to do. It is not put back when the worktree stays.
    const Cleanup offered = *m_cleanup;
    setCleanup(std::nullopt);
    const QString repository = main->path;
    const std::optional<AgentAtWork> agent = workingAgent(offered.tree);
    // With no agent there, the look for changes is skipped and removeMerged goes straight on to
    // git's own removal.
    if (!agent) {
        removeMerged(offered, repository);
        return;
    }
    // An agent at work keeps its uncommitted work; a clean worktree goes and
    // the agent with it.
    runInBackground(
        this, [tree = offered.tree] { return GitWorktrees::hasChanges(tree); },
        [this, offered, repository, agent](bool changed) {
            // The agent named here is the one found before the look at the files, even if it has
            // stopped since.
            if (changed) {
                Q_EMIT notice(QStringLiteral("The worktree stayed: it has changes that aren't committed, and ") +
                              agent->name(QStringLiteral("An agent")) + QStringLiteral(" is still working in it."));
                return;
            }
            removeMerged(offered, repository);
        });
}

bool BranchWork::leave(const QString& folder, const QString& repository)
{
    // The order does the work: with no checkout open, or one in another folder, nothing needs to
    // move and the answer is true. Only a window on this very folder opens the main checkout, and
    // the result of that decides.
    return !m_checkouts.checkout() || !CheckoutPath::samePath(*m_checkouts.checkout(), folder) ||
           m_switch.openCheckout(repository);
}

void BranchWork::removeMerged(const Cleanup& offered, const QString& repository)
{
    if (!leave(offered.tree, repository)) {
        Q_EMIT notice(QStringLiteral("The worktree stayed: a tab of it didn't save."));
        return;
    }
    runInBackground(
        this,
        [offered, repository] {
            // The merged commit goes along so that git's side can tell whether the branch has
            // moved on since the merge.
            return GitWorktrees::removeMerged(offered.tree, offered.branch, offered.mergedHead, repository);
        },
        [this, tree = offered.tree](const std::optional<QString>& stays) {
            // A value is the reason the worktree stayed; no value means it went, and only then are
            // its agents forgotten.
            if (stays)
                Q_EMIT notice(QStringLiteral("The worktree stayed: ") + *stays);
            else
                m_agents.forgetWorktree(tree);
            m_checkouts.reloadCheckouts();
        });
}

// Reads may finish in another order than they began. If reads 4 and 5 overlap and 5 arrives first,
// 5 becomes the shown ticket and 4 is turned away, while a later 6 is accepted.
bool BranchWork::showList(quint64 ticket, const GitBranches::List& branches)
{
    // A read that began before the list shown now may have seen refs that
    // changed since, such as a branch deleted meanwhile.
    if (ticket < m_shownTicket)
        return false;
    // Raised even when the list turns out equal, because it is still the newer read and older ones
    // must lose to it.
    m_shownTicket = ticket;
    if (m_branches != branches) {
        m_branches = branches;
        Q_EMIT branchesChanged();
    }
    // True means the read was accepted, not that something changed; callers rely on this to store
    // the signature of an identical list.
    return true;
}

void BranchWork::switchInPlace(const QString& branch, GitBranches::Creating creating, const Switched& switched)
{
    // `switched` is copied, since the caller's reference is gone by the time git answers.
    const auto tell = [switched](const std::optional<QString>& refusal) { tellSwitched(switched, refusal); };
    // Asked before any tab is saved, so a refused switch leaves the editors as they were.
    if (const auto refusal = switchRefusal()) {
        Q_EMIT notice(refusal);
        tell(refusal);
        return;
    }
    if (!m_switch.saveDirtyTabs()) {
        tell(QStringLiteral("A tab didn't save."));
        return;
    }
    Q_EMIT notice(std::nullopt);
    // Set only after the refusals above, as nothing on those paths would clear it. From here the
    // callback clears it on success and failure alike.
    m_isSwitching = true;
    Q_EMIT progressChanged();
    const QString folder = *m_checkouts.checkout();
    runInBackground(
        this, [branch, creating, folder] { return GitBranches::switchTo(branch, creating, folder); },
        [this, folder, tell](const std::optional<QString>& message) {
            m_isSwitching = false;
            Q_EMIT progressChanged();
            if (message) {
                Q_EMIT notice(message);
                tell(message);
                return;
            }
            // The listing has to be renewed first, as it still names the old branch for this
            // folder. The checkout is then opened from the fresh entry, if the folder is still
            // listed, before success is told.
            m_checkouts.reloadCheckouts();
            if (const auto switched = m_checkouts.listed(folder))
                m_switch.openCheckout(switched->path);
            tell(std::nullopt);
        });
}

#include "moc_branch_work.cpp"
