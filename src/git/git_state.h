#pragma once

#include "git/git_change.h"
#include "git/git_operation.h"

#include <QList>
#include <QString>

#include <optional>

// The git picture of one checkout: branch and upstream, how far apart they
// are, the changed paths, and the operation under way.
struct GitState {
    // Absent when HEAD is detached.
    std::optional<QString> branch;
    // As git names it ("origin/main"); absent when none is set.
    std::optional<QString> upstream;
    int ahead = 0;
    int behind = 0;
    // The index against HEAD.
    QList<GitChange> staged;
    // The working tree against the index, and untracked files.
    QList<GitChange> unstaged;
    QList<GitChange> conflicted;
    std::optional<GitOperation> operation;
    // Whether the branch has a commit yet.
    enum class Head { born, unborn };
    Head head = Head::born;

    friend bool operator==(const GitState&, const GitState&) = default;

    // Reads the output of "status --porcelain=v2 --branch -z". The operation is
    // left absent: git's status does not report it in this form.
    static GitState parse(const QString& output);
};
