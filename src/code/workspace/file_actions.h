#pragma once

#include <QString>

#include <expected>

// File-system steps of the file tree's commands, on the items of a checkout.
namespace FileActions {

// "“name” isn't there any more."
QString missingText(const QString& name);

// The item at `file` is there: reachable, or a symbolic link (also one that
// leads nowhere).
bool exists(const QString& file);

// Copies the item at `path` (relative to `checkout`) beside itself as
// "stem copy.ext", or "stem copy N.ext" with N from 2 when that is taken; a
// copy suffix the stem already has is dropped first. Folders are copied with
// everything in them, links as links, files with their mode. Gives the copy's
// path, or the reason it failed.
std::expected<QString, QString> duplicate(const QString& path, const QString& checkout);

} // namespace FileActions
