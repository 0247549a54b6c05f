#include "git/whole_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readWholeFile(int folder, const QByteArray& path, Link link)
{
    const int fd = ::openat(folder, path.constData(), O_RDONLY | O_CLOEXEC | (link == Link::follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    const qint64 size = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
    // One byte more than the size, so a file that grew meanwhile is noticed
    // and read to its end. Only a read that gives nothing is the end: one
    // read gives at most about 2 GiB, whatever is asked.
    QByteArray bytes(qsizetype(std::max<qint64>(size, 0)) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    std::optional<QByteArray> result;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        if (got == 0) {
            bytes.truncate(filled);
            result = std::move(bytes);
            break;
        }
        filled += got;
    }
    ::close(fd);
    return result;
}
