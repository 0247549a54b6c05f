#pragma once

#include "git/git_error.h"
#include "git/object_id.h"

#include <QByteArrayView>
#include <QList>

#include <expected>

// What the history walks need of a commit: its tree, its parents and its
// committer time, read from the header lines before the first empty line (the
// message is skipped).
struct GitCommitHeader {
    ObjectID tree;
    // In the order of their "parent " lines; unparsable ones are left out.
    QList<ObjectID> parents;
    // Seconds since the epoch on the committer line; 0 when it is missing or
    // does not parse, which sorts such a commit as the oldest.
    qint64 committed = 0;

    // `id` names the commit in the error text of a header without a tree.
    static std::expected<GitCommitHeader, GitError> parse(const ObjectID& id, QByteArrayView content);

    friend bool operator==(const GitCommitHeader&, const GitCommitHeader&) = default;
};
