#pragma once

#include "git/object_id.h"
#include "git/whole_file.h"

#include <QByteArray>

#include <optional>

// The blob id of a file's bytes as they stand, read and hashed in pieces, so
// memory stays the same whatever the file's size. `path` is taken relative to
// the open folder `folder` (AT_FDCWD for a full path).
struct StreamedBlob {
    ObjectID id;
    // Whether the bytes hold a carriage return, the one byte a line-end
    // conversion changes.
    bool hasCR = false;

    // Nothing when the file cannot be opened or read, or when its size
    // changed while it was read (the size goes first into the id).
    static std::optional<StreamedBlob> of(int folder, const QByteArray& path, Link link);
};
