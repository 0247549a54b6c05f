/*
 * Maps paths within a checkout to the disk and sees through symbolic links when comparing them.
 */
#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/file_path.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The path with its links resolved, or as it is where it does not exist,
// without "." and "..".
QString resolvedPath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QDir(path).absolutePath() : canonical);
}

} // namespace

std::optional<QByteArray> CodeWorkspace::diskPath(const QString& path) const
{
    if (!m_checkout)
        return std::nullopt;
    return CheckoutPath::resolveInside(*m_checkout, path);
}

bool CodeWorkspace::samePath(const QString& a, const QString& b)
{
    // Equal strings need no look at the disk; otherwise two spellings match when their links lead
    // to the same place.
    return a == b || resolvedPath(a) == resolvedPath(b);
}

std::optional<QString> CodeWorkspace::symlinkTarget(const QString& path, const QString& checkout)
{
    const QString child = checkout + u'/' + path;
    struct stat info {};
    // lstat describes the link itself, where stat would follow it and never report one.
    if (::lstat(FilePath::bytes(child).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    const QString target = resolvedPath(child);
    const QString root = resolvedPath(checkout);
    // The slash keeps a neighbour out: for root "/w/app", "/w/app/src/a" gives "src/a", but
    // "/w/app2/a" stays a full path.
    if (target.startsWith(root + u'/'))
        return target.sliced(root.size() + 1);
    return target;
}
