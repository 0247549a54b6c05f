#pragma once

#include <QString>

#include <optional>

// The key under which the language-tools answer for a repository is kept: its
// folder and the identity of its git folder (device, inode and birth time)
// and its origin. A different repository cloned later at the same path has
// another git folder or origin, so its user is asked again rather than
// inheriting the old answer. (A folder made again within one tick of the
// file system's clock, on the same inode and without an origin, is not told
// apart.)
namespace LanguageTrustKey {

// The key of the repository that `folder` (any of its checkouts) belongs to;
// nothing when it is not in a repository that can be opened.
std::optional<QString> forRepository(const QString& folder);
// The repository's folder that a key names, as the user knows it.
QString folder(const QString& key);

} // namespace LanguageTrustKey
