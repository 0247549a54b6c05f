#include "code/workspace/checkout_path.h"

#include "code/workspace/file_path.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace {

std::optional<QByteArray> realPath(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

// `path` resolved as far as it exists, the missing names after that kept as
// they are; absent when a missing name is "." or "..", or it cannot be read.
std::optional<QByteArray> resolveExisting(const QByteArray& path)
{
    if (std::optional<QByteArray> resolved = realPath(path))
        return resolved;
    // A missing name, or a file where a folder was expected: nothing there.
    if (errno != ENOENT && errno != ENOTDIR)
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.sliced(slash + 1);
    if (slash <= 0 || name == "." || name == "..")
        return std::nullopt;
    std::optional<QByteArray> folder = resolveExisting(path.first(slash));
    if (!folder)
        return std::nullopt;
    return *folder + '/' + name;
}

// The path with its links resolved, or as it is where it does not exist,
// without "." and "..".
QString resolvedPath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QDir(path).absolutePath() : canonical);
}

} // namespace

namespace CheckoutPath {

std::optional<QByteArray> resolveInside(const QString& checkout, const QString& path)
{
    if (path.startsWith(u'/'))
        return std::nullopt;
    const QByteArray folder = FilePath::bytes(checkout);
    const std::optional<QByteArray> root = realPath(folder);
    const std::optional<QByteArray> file = resolveExisting(folder + '/' + FilePath::bytes(path));
    if (!root || !file)
        return std::nullopt;
    if (*file != *root && !file->startsWith(*root + '/'))
        return std::nullopt;
    return file;
}

bool samePath(const QString& a, const QString& b)
{
    return a == b || resolvedPath(a) == resolvedPath(b);
}

std::optional<QString> symlinkTarget(const QString& path, const QString& checkout)
{
    const QString child = checkout + u'/' + path;
    struct stat info {};
    if (::lstat(FilePath::bytes(child).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    const QString target = resolvedPath(child);
    const QString root = resolvedPath(checkout);
    if (target.startsWith(root + u'/'))
        return target.sliced(root.size() + 1);
    return target;
}

} // namespace CheckoutPath
