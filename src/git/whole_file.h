#pragma once

#include <QByteArray>

#include <optional>

// The whole content of a file, read with plain reads (no mapping), for the
// many small files of a repository and a working tree. `path` is taken
// relative to the open folder `folder` (AT_FDCWD for a full path); a link at
// `path` itself is followed only with `Link::follow`. Nothing when the file
// cannot be opened or read.
enum class Link { follow, refuse };
std::optional<QByteArray> readWholeFile(int folder, const QByteArray& path, Link link);
