#pragma once

#include "git/force.h"
#include "git/worktree_error.h"

#include <QString>

#include <expected>
#include <optional>

// Worktrees through the git command line: making one beside the main folder,
// asking whether it holds uncommitted work, removing it (also after its branch
// was merged) and fast-forwarding a branch to origin's. Every call blocks until
// git ends or its limit passes, so callers run them on background threads.
namespace GitWorktrees {

// How removing a worktree ended.
struct Deletion {
    enum class Kind {
        failed,
        deleted,
        // git refused because the worktree holds modified or untracked files.
        changed,
    };

    Kind kind = Kind::failed;
    // The text to show for `failed`; empty otherwise.
    QString message;

    static Deletion failed(QString text) { return {Kind::failed, std::move(text)}; }
    static Deletion deleted() { return {Kind::deleted, {}}; }
    static Deletion changed() { return {Kind::changed, {}}; }

    friend bool operator==(const Deletion&, const Deletion&) = default;
};

// How catching a branch up with origin ended. Reasons that begin with "it"
// complete a sentence the caller begins.
struct CatchUp {
    enum class Kind { stayed, updated, nothingToDo };

    Kind kind = Kind::nothingToDo;
    // Why the branch stayed; empty otherwise.
    QString reason;

    static CatchUp stayed(QString text) { return {Kind::stayed, std::move(text)}; }
    static CatchUp updated() { return {Kind::updated, {}}; }
    static CatchUp nothingToDo() { return {Kind::nothingToDo, {}}; }

    friend bool operator==(const CatchUp&, const CatchUp&) = default;
};

// Checks `branch` out in a new worktree beside `mainFolder`, named after both
// ("app" and "task/login" give "app-task-login"). The new folder on success.
std::expected<QString, WorktreeError> add(const QString& branch, const QString& mainFolder);
// The worktree of a handed-over task, named as `add` names it, after a fetch
// from origin: on `branch` when it exists here or on origin, else on a new
// branch of that name started from origin's `base` (or `base` itself when
// origin lacks it), tracking nothing.
std::expected<QString, WorktreeError> addForTask(const QString& branch, const QString& base, const QString& mainFolder);
// Removes the worktree; with `force` also when it holds changes.
Deletion remove(const QString& worktree, Force force, const QString& repository);
// Whether git reports any change, untracked files included; false when it
// can't tell.
bool hasChanges(const QString& worktree);
// Removes the worktree of a merged branch, then the branch too when it still
// is the merged commit `mergedCommit`; a branch that moved on is kept. Nothing
// once the worktree is gone, else the reason it stays.
std::optional<QString> removeMerged(const QString& worktree, const QString& branch,
                                    const std::optional<QString>& mergedCommit, const QString& repository);
// Fast-forwards `branch` to origin's, in the worktree that has it checked out
// or as a ref alone, never over commits that origin lacks.
CatchUp catchUp(const QString& branch, const QString& repository);
// The commit `ref` names in `folder`, or nothing.
std::optional<QString> revParse(const QString& ref, const QString& git, const QString& folder);

// The message made from git's standard error, or `fallback` when git said
// nothing but hints.
QString failureText(const QString& stderrText, const QString& fallback);

} // namespace GitWorktrees
