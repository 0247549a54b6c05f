#pragma once

#include <QString>

// How paths follow an item moved from `old` to `new`: a path is at or under
// `old` when it equals it or begins with `old` + "/" ("src2" is not under
// "src"); such a path keeps its remainder under `new`.
namespace PathRule {

bool isAtOrUnder(const QString& path, const QString& old);
// `path` moved from `old` to `new`; other paths unchanged.
QString moved(const QString& path, const QString& old, const QString& new_);

} // namespace PathRule
