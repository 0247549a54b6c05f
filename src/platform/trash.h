#pragma once

#include "platform/file_error.h"

#include <QString>

#include <expected>

// The user's Trash, as the freedesktop.org Trash rules lay it out.
namespace Trash {

// Moves the file, folder or symbolic link at `path` into the Trash. Where it
// lands there is not reported.
std::expected<void, FileError> move(const QString& path);

} // namespace Trash
