#pragma once

#include "git/git_object_kind.h"

#include <QByteArray>

// A stored object as read back: its kind and its content bytes (without the
// "kind size\0" header).
struct GitObject {
    GitObjectKind kind = GitObjectKind::blob;
    QByteArray content;

    friend bool operator==(const GitObject&, const GitObject&) = default;
};
