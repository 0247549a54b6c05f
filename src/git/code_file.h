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
    // The blob id of the working file; absent for files missing from the
    // tree, and for a large untracked file that no deleted file could have
    // been moved to, whose content a scan does not read.
    std::optional<ObjectID> workID;
    // The former path of a renamed file.
    std::optional<QString> origin;

    // The last non-empty component of `path`; a path without one (empty, or
    // only "/") as it is.
    QString name() const;
    // Whether the file differs from the base: modified, added, deleted or
    // renamed.
    bool isChanged() const;

    friend bool operator==(const CodeFile&, const CodeFile&) = default;
};

// Every field takes part, each optional with a mark for its absence.
size_t qHash(const CodeFile& file, size_t seed = 0);
