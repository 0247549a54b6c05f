#pragma once

#include "git/git_error.h"
#include "git/object_id.h"

#include <QByteArrayView>
#include <QList>

#include <expected>

// What the history walks need of a commit: its tree and its parents, read
// from the header lines before the first empty line (the message is skipped).
struct GitCommitHeader {
    ObjectID tree;
    // In the order of their "parent " lines; unparsable ones are left out.
    QList<ObjectID> parents;

    // `id` names the commit in the error text of a header without a tree.
    static std::expected<GitCommitHeader, GitError> parse(const ObjectID& id, QByteArrayView content);

    friend bool operator==(const GitCommitHeader&, const GitCommitHeader&) = default;
};
