/*
 * Adds, deletes and fast-forwards git worktrees by running git commands and turning their exit
 * status and error output into results or messages. Both ways of adding share two steps: one
 * checks the branch name and picks a free folder, the other runs the command. Deleting after a
 * merge runs the plain deletion first and drops the branch afterwards. Bringing a branch up to
 * date fetches, compares commit ids, then moves either a checkout with its files or the ref alone.
 * Nothing is remembered between calls, so refs are looked up afresh each time.
 */
#include "git/git_worktrees.h"

#include "git/git_command.h"
#include "git/git_output_text.h"
#include "git/git_ref_name.h"
#include "git/git_repository.h"

#include <QDir>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace GitWorktrees {

namespace {

QString missingGit()
{
    return GitCommand::missingMessage(QStringLiteral("."));
}

} // namespace

namespace {

// The git to run and the folder a new worktree for `branch` takes beside
// `mainFolder`.
struct WorktreePlace {
    QString git;
    // Free when it was checked; git itself creates it later.
    QString folder;
};

// An error when git is missing, the branch is no valid name or the folder is
// taken.
std::expected<WorktreePlace, WorktreeError> placeWorktree(const QString& branch, const QString& mainFolder)
{
    const auto git = GitCommand::locate();
    if (!git)
        return std::unexpected(WorktreeError{missingGit()});
    // The name is checked before it becomes part of a folder name and a git argument.
    if (!GitRefName::isValidBranch(branch))
        return std::unexpected(WorktreeError{QStringLiteral("Couldn't add a worktree for ") + branch +
                                             QStringLiteral(": ") + GitRefName::invalidBranchReason()});
    const QFileInfo main(mainFolder);
    const QString mainName = main.fileName();
    // Slashes become dashes so that the worktree is a direct neighbour of the main folder:
    // "/src/app" with "feature/login" gives "/src/app-feature-login". Branches "a/b" and "a-b"
    // share one folder name, so the second of them is refused below.
    const QString name = mainName + u'-' + QString(branch).replace(u'/', u'-');
    const QString folder = main.dir().filePath(name);
    // exists() follows symbolic links and answers false for a dangling one, so links are asked
    // about separately.
    if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink())
        return std::unexpected(WorktreeError{name + QStringLiteral(" already exists beside ") + mainName + u'.'});
    return WorktreePlace{*git, folder};
}

// "worktree add" with `arguments` after it, answering the place's folder once
// it stands.
std::expected<QString, WorktreeError> runWorktreeAdd(const QStringList& arguments, const WorktreePlace& place,
                                                     const QString& mainFolder)
{
    const auto output = GitCommand::run({.arguments = QStringList{QStringLiteral("worktree"), QStringLiteral("add")} +
                                                      arguments,
                                         .folder = mainFolder,
                                         .limit = 120s,
                                         .program = place.git});
    if (!output)
        return std::unexpected(WorktreeError{output.error().message()});
    // The outer result tells whether git ran at all; a git that ran and refused shows up here, in
    // its exit status.
    if (output->status != 0)
        return std::unexpected(WorktreeError{failureText(output->stderr, QStringLiteral("git worktree add failed."))});
    return place.folder;
}

} // namespace

// Checks out a branch that already exists, here or on origin, in a new worktree. The fetch result
// is ignored on purpose: offline, a branch known locally can still be added.
std::expected<QString, WorktreeError> add(const QString& branch, const QString& mainFolder)
{
    const auto place = placeWorktree(branch, mainFolder);
    if (!place)
        return std::unexpected(place.error());
    // Makes a branch that only origin has known here; a branch origin lacks is
    // left to "worktree add" to judge.
    GitCommand::run({.arguments = {QStringLiteral("fetch"), QStringLiteral("--quiet"),
                                   QStringLiteral("--end-of-options"), QStringLiteral("origin"), branch},
                     .folder = mainFolder,
                     .limit = 60s,
                     .program = place->git});
    return runWorktreeAdd({QStringLiteral("--end-of-options"), place->folder, branch}, *place, mainFolder);
}

// Like add, but creates the branch from `base` when neither this repository nor origin has it.
// When the branch exists, `base` is checked for validity and otherwise unused.
std::expected<QString, WorktreeError> addForTask(const QString& branch, const QString& base, const QString& mainFolder)
{
    const auto place = placeWorktree(branch, mainFolder);
    if (!place)
        return std::unexpected(place.error());
    if (!GitRefName::isValidBranch(base))
        return std::unexpected(WorktreeError{QStringLiteral("Couldn't start ") + branch + QStringLiteral(" from ") +
                                             base + QStringLiteral(": ") + GitRefName::invalidBranchReason()});
    // A failed fetch leaves what the checkout knows already.
    GitCommand::run({.arguments = {QStringLiteral("fetch"), QStringLiteral("--quiet"), QStringLiteral("origin")},
                     .folder = mainFolder,
                     .limit = 60s,
                     .program = place->git});
    // Must run after the fetch, so that it sees branches origin has gained. Full ref names keep a
    // tag of the same name from counting as a branch.
    const auto exists = [&](const QString& ref) { return revParse(ref, place->git, mainFolder).has_value(); };
    if (exists(QStringLiteral("refs/heads/") + branch) || exists(QStringLiteral("refs/remotes/origin/") + branch))
        return runWorktreeAdd({QStringLiteral("--end-of-options"), place->folder, branch}, *place, mainFolder);
    // Origin's copy is preferred because the fetch has just refreshed it, while the local base may
    // lag behind. For "main" the start is "origin/main" if that ref exists, else the local "main".
    const QString start = exists(QStringLiteral("refs/remotes/origin/") + base) ? QStringLiteral("origin/") + base : base;
    // Starting from a remote-tracking branch can make git set it as upstream; --no-track keeps the
    // new branch from following its base.
    return runWorktreeAdd({QStringLiteral("--no-track"), QStringLiteral("-b"), branch, QStringLiteral("--end-of-options"),
                           place->folder, start},
                          *place, mainFolder);
}

// Tells three outcomes apart: deleted, refused because of changes, and failed with a message. The
// branch itself stays.
Deletion remove(const QString& worktree, Force force, const QString& repository)
{
    const auto git = GitCommand::locate();
    if (!git)
        return Deletion::failed(missingGit());

    QStringList arguments{QStringLiteral("worktree"), QStringLiteral("remove")};
    if (force == Force::yes)
        arguments << QStringLiteral("--force");
    // Ends option parsing, so a path that starts with a dash is still taken as a path.
    arguments << QStringLiteral("--end-of-options") << worktree;
    const auto output = GitCommand::run({.arguments = arguments, .folder = repository, .limit = 60s, .program = *git});
    if (!output)
        return Deletion::failed(output.error().message());
    if (output->status == 0)
        return Deletion::deleted();
    // The refusal is recognized by git's English wording; any other text ends up as a plain
    // failure below. With force, git is not expected to object to changes, so a match is not
    // looked for.
    if (force == Force::no && output->stderr.contains(u"modified or untracked files"))
        return Deletion::changed();
    return Deletion::failed(QStringLiteral("Couldn't delete ") + QFileInfo(worktree).fileName() + QStringLiteral(": ") +
                            failureText(output->stderr, QStringLiteral("git worktree remove failed.")));
}

// True when status lists at least one path. False also covers a missing git or a status that gave
// no value, so it does not prove that the worktree is unchanged.
bool hasChanges(const QString& worktree)
{
    const auto git = GitCommand::locate();
    if (!git)
        return false;
    const auto status =
        gitValue(GitCommand::run({.arguments = {QStringLiteral("status"), QStringLiteral("--porcelain")},
                                  .folder = worktree,
                                  .limit = 30s,
                                  .program = *git}));
    return status && !status->isEmpty();
}

// Absent means the worktree is gone; a text says why it was kept. Deleting the branch is an extra
// whose outcome is not reported.
std::optional<QString> removeMerged(const QString& worktree, const QString& branch,
                                    const std::optional<QString>& mergedCommit, const QString& repository)
{
    // An unusable name is refused before anything is removed.
    if (!GitRefName::isValidBranch(branch))
        return GitRefName::invalidBranchReason();

    // The worktree has to go first, since git refuses to delete a branch that is checked out.
    // Force::no leaves uncommitted work in place.
    const Deletion removal = remove(worktree, Force::no, repository);
    switch (removal.kind) {
    case Deletion::Kind::failed:
        return removal.message;
    case Deletion::Kind::changed:
        return QStringLiteral("it has changes that aren't committed.");
    case Deletion::Kind::deleted:
        break;
    }

    // The worktree is already deleted here, so lacking git or a merge commit leaves the branch
    // behind without counting as a failure.
    const auto git = GitCommand::locate();
    if (!git || !mergedCommit)
        return std::nullopt;
    // A branch that moved since the merge holds work the merge didn't take.
    if (revParse(QStringLiteral("refs/heads/") + branch, *git, repository) != mergedCommit)
        return std::nullopt;
    // The small -d would refuse commits that git doesn't see as merged, as after a squash merge.
    // The comparison above takes the place of that check.
    GitCommand::run({.arguments = {QStringLiteral("branch"), QStringLiteral("-D"), QStringLiteral("--"), branch},
                     .folder = repository,
                     .limit = 10s,
                     .program = *git});
    return std::nullopt;
}

// Moves a local branch forward to origin's commit, never backwards or across diverged history.
// Each step depends on the one before: fetch, compare, prove the fast-forward, then move.
CatchUp catchUp(const QString& branch, const QString& repository)
{
    const auto git = GitCommand::locate();
    if (!git)
        return CatchUp::stayed(missingGit());
    if (!GitRefName::isValidBranch(branch))
        return CatchUp::stayed(GitRefName::invalidBranchReason());

    // Read before the fetch and kept, because it later serves as the expected old value of the
    // ref.
    const auto local = revParse(QStringLiteral("refs/heads/") + branch, *git, repository);
    if (!local)
        return CatchUp::nothingToDo();

    const QString remoteRef = QStringLiteral("refs/remotes/origin/") + branch;
    // The refspec names both sides in full, so the result lands in the very ref that is read next.
    // The leading plus accepts a rewritten history on origin; it affects the remote-tracking ref,
    // not the local branch.
    const auto fetched = GitCommand::run(
        {.arguments = {QStringLiteral("fetch"), QStringLiteral("--quiet"), QStringLiteral("--end-of-options"),
                       QStringLiteral("origin"), QStringLiteral("+refs/heads/") + branch + u':' + remoteRef},
         .folder = repository,
         .limit = 60s,
         .program = *git});
    if (!fetched)
        return CatchUp::stayed(fetched.error().message());
    if (fetched->status != 0)
        return CatchUp::stayed(failureText(fetched->stderr, QStringLiteral("git fetch failed.")));

    const auto remote = revParse(remoteRef, *git, repository);
    if (!remote || remote == local)
        return CatchUp::nothingToDo();

    // Exits with 0 when `local` is contained in `remote`. With local at A and origin at A-B-C the
    // branch can move; with local at A-D it stays, as it does when the check itself can't run.
    const auto ancestor = GitCommand::run({.arguments = {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"),
                                                         QStringLiteral("--end-of-options"), *local, *remote},
                                           .folder = repository,
                                           .limit = 10s,
                                           .program = *git});
    if (!ancestor || ancestor->status != 0)
        return CatchUp::stayed(QStringLiteral("it has commits that origin's ") + branch + QStringLiteral(" doesn't."));

    std::optional<QString> checkout;
    if (const auto opened = GitRepository::open(repository)) {
        for (const GitRepository::Worktree& worktree : (*opened)->worktrees()) {
            // A worktree with a detached HEAD has no branch and so never matches.
            if (worktree.branch == branch) {
                checkout = worktree.path;
                break;
            }
        }
    }

    if (checkout) {
        // Checked out there, so its files have to move with the branch.
        const auto merged =
            GitCommand::run({.arguments = {QStringLiteral("merge"), QStringLiteral("--ff-only"),
                                           QStringLiteral("--quiet"), QStringLiteral("--end-of-options"), *remote},
                             .folder = *checkout,
                             .limit = 120s,
                             .program = *git});
        if (!merged)
            return CatchUp::stayed(merged.error().message());
        if (merged->status != 0)
            return CatchUp::stayed(failureText(merged->stderr, QStringLiteral("git merge --ff-only failed.")));
        return CatchUp::updated();
    }

    // Checked out nowhere: move the ref alone, and only if it still holds
    // `local`, so a commit made meanwhile is never lost.
    const auto moved = GitCommand::run({.arguments = {QStringLiteral("update-ref"), QStringLiteral("--end-of-options"),
                                                      QStringLiteral("refs/heads/") + branch, *remote, *local},
                                        .folder = repository,
                                        .limit = 10s,
                                        .program = *git});
    // git fails when the ref no longer holds the old value.
    if (!moved || moved->status != 0)
        return CatchUp::stayed(QStringLiteral("it moved while it was being brought up to date."));
    return CatchUp::updated();
}

// The commit id a ref stands for, or absent when it doesn't resolve. Callers compare the result as
// text, so an id from elsewhere has to be written out in full to match.
std::optional<QString> revParse(const QString& ref, const QString& git, const QString& folder)
{
    const auto output =
        gitValue(GitCommand::run({.arguments = {QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                                QStringLiteral("--quiet"), QStringLiteral("--end-of-options"), ref},
                                  .folder = folder,
                                  .limit = 10s,
                                  .program = git}));
    if (!output || output->isEmpty())
        return std::nullopt;
    return output;
}

// The end of git's error output with hints dropped, or `fallback` if that leaves nothing, so a
// message doesn't end without a reason.
QString failureText(const QString& stderrText, const QString& fallback)
{
    const QString lines = gitLastLines(stderrText, GitHints::drop);
    return lines.isEmpty() ? fallback : lines;
}

} // namespace GitWorktrees
