#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Paths handed to the workspace name files of one checkout. Before a file is
// read or written its path is resolved, links and ".." included, and refused
// when it would lead out of the checkout, so a link an agent left pointing
// at a file of the home folder, or a name with "../" in it, never reaches a
// file elsewhere.
namespace CheckoutPath {

// The file `path` (relative, "/"-separated) names in `checkout`, with every
// link and "." or ".." resolved; a missing file is resolved through the
// folders above it that exist. Absent when the result lies outside the
// checkout (itself resolved), or `path` is absolute.
std::optional<QByteArray> resolveInside(const QString& checkout, const QString& path);

// Whether two paths name the same folder: equal texts, or equal once links
// are resolved and "." and ".." removed.
bool samePath(const QString& a, const QString& b);

// Where a link at `path` in the checkout leads: a path in the checkout, or an
// absolute one outside it. Absent for anything but a link.
std::optional<QString> symlinkTarget(const QString& path, const QString& checkout);

} // namespace CheckoutPath
