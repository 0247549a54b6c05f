#pragma once

#include "git/git_error.h"
#include "git/object_id.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <expected>

// One entry of a stored tree.
struct GitTreeEntry {
    // Exactly as stored: "100644", "100755", "120000", "40000" for a folder,
    // "160000" for a submodule.
    QString mode;
    // UTF-8, with invalid sequences replaced.
    QString name;
    // The blob, tree or submodule commit.
    ObjectID id;

    // The entries of a tree's content in stored order. `id` names the tree in
    // the error text of malformed content.
    static std::expected<QList<GitTreeEntry>, GitError> parseTree(const ObjectID& id, QByteArrayView content);

    friend bool operator==(const GitTreeEntry&, const GitTreeEntry&) = default;
};
