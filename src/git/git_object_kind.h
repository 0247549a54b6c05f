#pragma once

#include <QByteArrayView>

#include <optional>

// The kind of a stored git object.
enum class GitObjectKind { commit, tree, blob, tag };

// The kind named by the type word of an object header ("commit", "tree",
// "blob", "tag", exactly as written); nothing for any other word.
inline std::optional<GitObjectKind> gitObjectKind(QByteArrayView name)
{
    if (name == "commit")
        return GitObjectKind::commit;
    if (name == "tree")
        return GitObjectKind::tree;
    if (name == "blob")
        return GitObjectKind::blob;
    if (name == "tag")
        return GitObjectKind::tag;
    return std::nullopt;
}
