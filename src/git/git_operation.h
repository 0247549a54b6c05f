#pragma once

#include <QString>

#include <optional>

// A merge, rebase, cherry-pick, revert or bisect that git left under way in
// a checkout, found from the marker files in its git directory.
struct GitOperation {
    enum class Kind { merge, rebase, cherryPick, revert, bisect };

    Kind kind = Kind::merge;
    // Shown beside the operation's name: the branch and step of a rebase, the
    // first line of a merge's message.
    std::optional<QString> detail;

    friend bool operator==(const GitOperation&, const GitOperation&) = default;

    // The operation's text, which is also the git command that aborts or
    // continues it: "merge", "rebase", "cherry-pick", "revert"; "bisect",
    // which is ended with "git bisect reset" and has nothing to continue.
    static QString text(Kind kind);

    // The operation under way in the checkout whose (per-worktree) git
    // directory is `gitDir`; nothing when none is.
    static std::optional<GitOperation> current(const QString& gitDir);

    // The marker file at `relativePath` under `gitDir`, as UTF-8 text trimmed of
    // whitespace and line ends; nothing when it cannot be read.
    static std::optional<QString> readMarker(const QString& relativePath, const QString& gitDir);
};
