/*
 * Does the slow git work on the current checkout's branches, log and merged worktrees in the
 * background, and publishes the results through signals. The list and log loads copy the folder
 * first and compare it with `m_checkout` when they come back, because another checkout may have
 * opened meanwhile. A signature of the refs goes with the branch list, so `checkBranches` lists
 * again only when it differs from the stored one. Switching a branch and removing a worktree
 * report a failure as a notice and reload the checkouts on success.
 */
#include "code/workspace/code_workspace.h"
#include "git/git_worktrees.h"
#include "platform/background_work.h"

#include <QPointer>

namespace {

// The signature of the refs of the repository at `folder`; absent when it
// cannot be opened.
std::optional<QString> branchSignatureAt(const QString& folder)
{
    const auto repository = GitRepository::open(folder);
    if (!repository)
        return std::nullopt;
    // Worktrees of one repository share the common directory, where git keeps the branches, so a
    // branch made from another worktree can change the signature too.
    return GitBranches::refSignature((*repository)->commonDir());
}

// A branch list paired with the signature read just before it; the signature is absent when the
// repository could not be opened.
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

} // namespace

// An equal list is dropped without a signal, so the repeated loads and checks do not make
// listeners rebuild for nothing.
void CodeWorkspace::setBranches(const GitBranches::List& branches)
{
    if (m_branches == branches)
        return;
    m_branches = branches;
    Q_EMIT branchesChanged();
}

void CodeWorkspace::startBranchLoad()
{
    if (!m_checkout)
        return;
    const QString folder = *m_checkout;
    // The local list shows at once, origin's news once the fetch is back.
    runInBackground(
        this, [folder] { return listBranches(folder); },
        [this, folder](const ListedBranches& local) {
            if (m_checkout != folder)
                return;
            // Stored even when `setBranches` finds the list equal; otherwise each later check
            // would see a different signature and list again.
            m_branchSignature = local.signature;
            setBranches(local.list);
            // Starting the fetch from the first result's callback keeps the order: the local list
            // cannot arrive late and overwrite the fetched one. It also means no fetch for a
            // checkout that was left in the meantime.
            runInBackground(
                this,
                [folder] {
                    GitBranches::fetch(folder);
                    return listBranches(folder);
                },
                [this, folder](const ListedBranches& fetched) {
                    if (m_checkout != folder)
                        return;
                    m_branchSignature = fetched.signature;
                    setBranches(fetched.list);
                });
        });
}

void CodeWorkspace::refresh()
{
    m_checkoutScan.rescan();
    reloadCheckouts();
    checkBranches();
}

// Runs one check at a time, in up to two background steps: read the signature, then list if it
// changed. Requests made during a check collapse into one more run, so three calls while one runs
// lead to a single repeat.
void CodeWorkspace::checkBranches()
{
    if (!m_checkout)
        return;
    // A check asked for while one runs may come from refs the running one read
    // before they changed: it runs again once that one ends.
    if (m_isCheckingBranches) {
        m_checkBranchesAgain = true;
        return;
    }
    m_isCheckingBranches = true;
    m_checkBranchesAgain = false;
    const QString folder = *m_checkout;
    // Each path that ends a check has to call this, or the running flag stays set and later
    // requests would only mark a repeat. The flag is cleared before `checkBranches` is called,
    // since that call would otherwise return at once.
    const auto finish = [this] {
        m_isCheckingBranches = false;
        if (m_checkBranchesAgain)
            checkBranches();
    };
    runInBackground(
        this, [folder] { return branchSignatureAt(folder); },
        [this, folder, finish](const std::optional<QString>& signature) {
            // Two absent signatures compare equal, so a repository that still cannot be opened is
            // not listed. After a change of checkout the result is dropped, but `finish` still
            // runs a check asked for meanwhile, which then reads the new folder.
            if (m_checkout != folder || signature == m_branchSignature) {
                finish();
                return;
            }
            runInBackground(
                this, [folder] { return GitBranches::list(folder); },
                [this, folder, signature, finish](const GitBranches::List& list) {
                    if (m_checkout == folder) {
                        m_branchSignature = signature;
                        setBranches(list);
                    }
                    finish();
                });
        });
}

// Without a checkout `done` is called before this returns; otherwise it is called once git has
// answered, for failures as well.
void CodeWorkspace::deleteBranch(const QString& branch, bool force, std::function<void(GitBranches::Deletion)> done)
{
    if (!m_checkout) {
        done(GitBranches::Deletion::failed(QStringLiteral("No checkout is open.")));
        return;
    }
    setNotice(std::nullopt);
    const QString folder = *m_checkout;
    runInBackground(
        this, [branch, force, folder] { return GitBranches::deleteBranch(branch, force, folder); },
        [this, folder, done = std::move(done)](const GitBranches::Deletion& deletion) {
            switch (deletion.kind) {
            case GitBranches::Deletion::Kind::failed:
                setNotice(deletion.message);
                break;
            // No notice is set for an unmerged branch: the caller learns of it through `done`
            // alone.
            case GitBranches::Deletion::Kind::unmerged:
                break;
            case GitBranches::Deletion::Kind::deleted:
                // The new list is loaded separately and `done` does not wait for it, so the branch
                // may still be in `m_branches` when `done` runs.
                if (m_checkout == folder) {
                    runInBackground(
                        this, [folder] { return GitBranches::list(folder); },
                        [this, folder](const GitBranches::List& list) {
                            if (m_checkout == folder)
                                setBranches(list);
                        });
                }
                break;
            }
            done(deletion);
        });
}

// Absent means the switch may go ahead. The count comes from the checkout scan, not from a fresh
// look at the disk: 1 gives "1 file has changes", 3 gives "3 files have changes". On a detached
// head the text falls back to "this branch".
std::optional<QString> CodeWorkspace::switchRefusal() const
{
    const qsizetype changed = m_checkoutScan.changedFiles().size();
    if (changed == 0)
        return std::nullopt;
    const QString count =
        changed == 1 ? QStringLiteral("1 file has") : QString::number(changed) + QStringLiteral(" files have");
    return count +
           QStringLiteral(" changes that aren't committed. Commit them \u2014 or ask Claude to \u2014 before "
                          "switching, so they stay on ") +
           currentWorktree().value_or(QStringLiteral("this branch")) + u'.';
}

void CodeWorkspace::switchInPlace(const QString& branch, bool create)
{
    if (const auto refusal = switchRefusal()) {
        setNotice(refusal);
        return;
    }
    // On failure the tab that could not be saved has been selected, and the branch stays as it is.
    if (!saveDirtyTabs())
        return;
    setNotice(std::nullopt);
    m_isSwitchingBranch = true;
    Q_EMIT progressChanged();
    const QString folder = *m_checkout;
    runInBackground(
        this, [branch, create, folder] { return GitBranches::switchTo(branch, create, folder); },
        [this, folder](const std::optional<QString>& message) {
            // Cleared before the message is looked at, so a failed switch ends the progress as
            // well.
            m_isSwitchingBranch = false;
            Q_EMIT progressChanged();
            if (message) {
                setNotice(message);
                return;
            }
            // Has to come before `listed`, which searches the list reloaded here. The same folder
            // is then opened again so that its tabs and scan follow the new branch; a folder no
            // longer in the list is not opened.
            reloadCheckouts();
            if (const auto switched = listed(folder))
                openCheckout(switched->path);
        });
}

void CodeWorkspace::loadLog()
{
    if (!m_checkout)
        return;
    const QString folder = *m_checkout;
    runInBackground(
        this,
        [folder] {
            const auto repository = GitRepository::open(folder);
            // A repository that cannot be opened, or a HEAD that does not resolve, as before the
            // first commit, gives an empty list, which replaces the log held so far.
            if (!repository)
                return QList<GitLogEntry>();
            const auto head = (*repository)->resolve(QStringLiteral("HEAD"));
            return head ? (*repository)->log(*head, 50) : QList<GitLogEntry>();
        },
        [this, folder](const QList<GitLogEntry>& entries) {
            if (m_checkout != folder || entries == m_log)
                return;
            m_log = entries;
            Q_EMIT logChanged();
        });
}

void CodeWorkspace::setCleanup(const std::optional<Cleanup>& cleanup)
{
    if (m_cleanup == cleanup)
        return;
    m_cleanup = cleanup;
    // The same signal announces `m_isSwitchingBranch`, so a listener has to read both states.
    Q_EMIT progressChanged();
}

void CodeWorkspace::cleanUp()
{
    if (!m_cleanup)
        return;
    const auto main = std::ranges::find_if(m_checkouts, &GitRepository::Worktree::isMain);
    if (main == m_checkouts.cend())
        return;
    // The offer is copied and withdrawn before the worktree is touched, so a second call does
    // nothing. It is not put back when an agent is busy or the removal fails.
    const Cleanup offered = *m_cleanup;
    setCleanup(std::nullopt);
    if (isAgentBusy && isAgentBusy(offered.tree)) {
        QString who;
        switch (agent(offered.tree)) {
        case CodingAgent::claude:
            who = QStringLiteral("Claude Code");
            break;
        case CodingAgent::codex:
            who = QStringLiteral("An agent");
            break;
        }
        setNotice(QStringLiteral("The worktree stayed: ") + who + QStringLiteral(" is still working in it."));
        return;
    }
    // The main checkout's path is copied into the job, because `main` points into `m_checkouts`,
    // which a reload may replace while git runs.
    runInBackground(
        this,
        [offered, repository = main->path] {
            return GitWorktrees::removeMerged(offered.tree, offered.branch, offered.mergedHead, repository);
        },
        [this](const std::optional<QString>& stays) {
            // A returned text is the reason the worktree stayed; absent means it was removed. The
            // checkouts are reloaded either way.
            if (stays)
                setNotice(QStringLiteral("The worktree stayed: ") + *stays);
            reloadCheckouts();
        });
}
