/*
 * Matches and rewrites paths as plain strings, so `old` must come without a trailing slash.
 */
#include "code/workspace/path_rule.h"

namespace PathRule {

bool isAtOrUnder(const QString& path, const QString& old)
{
    return path == old || (path.startsWith(old) && path.size() > old.size() && path[old.size()] == u'/');
}

QString moved(const QString& path, const QString& old, const QString& new_)
{
    if (!isAtOrUnder(path, old))
        return path;
    // With "src" moved to "lib", "src/a.cpp" keeps "/a.cpp" and becomes "lib/a.cpp".
    return new_ + path.sliced(old.size());
}

} // namespace PathRule
