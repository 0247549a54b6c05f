#pragma once

#include "git/file_status.h"
#include "git/object_id.h"

#include <QString>

#include <optional>

// One file of a working-tree scan.
struct CodeFile {
    // Relative to the checkout folder, components joined by "/", never
    // beginning or ending with "/".
    QString path;
    FileStatus status = FileStatus::unchanged;
    // The blob id in the base commit; absent for files the base lacks.
    std::optional<ObjectID> baseID;
    // The blob id of the working file; absent for files missing from the tree.
    std::optional<ObjectID> workID;
    // The former path of a renamed file.
    std::optional<QString> origin;

    // The text after the last "/" of `path`.
    QString name() const { return path.mid(path.lastIndexOf(u'/') + 1); }

    friend bool operator==(const CodeFile&, const CodeFile&) = default;
};
