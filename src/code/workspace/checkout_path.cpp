#include "code/workspace/checkout_path.h"

#include "code/workspace/file_path.h"

#include <cerrno>
#include <cstdlib>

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

} // namespace CheckoutPath
