#include "platform/user_file_reader.h"

#include "platform/file_name_bytes.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenFile {
    int fd;
    qint64 size;
    qint64 modified;
};

UserFileError systemRefusal(const QString& path, int code)
{
    // Opening a socket, or a device with nothing behind it, fails this way.
    if (code == ENXIO)
        return UserFileError(UserFileError::Kind::notRegular, path);
    const auto kind = code == ENOENT || code == ENOTDIR ? UserFileError::Kind::missing
                                                         : UserFileError::Kind::unreadable;
    return UserFileError(kind, path, qt_error_string(code));
}

std::expected<OpenFile, UserFileError> openRegular(const QString& path)
{
    const QByteArray name = FileNameBytes::bytes(path);
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::unexpected(systemRefusal(path, errno));
    // What was opened is judged, not what the name pointed at a moment before.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return std::unexpected(systemRefusal(path, code));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(UserFileError(UserFileError::Kind::notRegular, path));
    }
    return OpenFile{fd, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Reads of a regular file do not heed the flag the open needed; it goes for
// whoever reads on with other expectations, or for a file system that does.
void readBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

} // namespace

std::expected<std::unique_ptr<QFile>, UserFileError> UserFileReader::open(const QString& path)
{
    const auto opened = openRegular(path);
    if (!opened)
        return std::unexpected(opened.error());
    readBlocking(opened->fd);
    auto file = std::make_unique<QFile>();
    if (!file->open(opened->fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened->fd);
        return std::unexpected(UserFileError(UserFileError::Kind::unreadable, path, file->errorString()));
    }
    return file;
}

std::expected<QByteArray, UserFileError> UserFileReader::read(const QString& path, qint64 limit)
{
    QByteArray bytes;
    const auto contents = readInto(path, limit, bytes);
    if (!contents)
        return std::unexpected(contents.error());
    bytes.truncate(contents->bytes.size());
    return bytes;
}

std::expected<UserFileReader::Contents, UserFileError> UserFileReader::readInto(const QString& path, qint64 limit,
                                                                                QByteArray& buffer)
{
    const auto opened = openRegular(path);
    if (!opened)
        return std::unexpected(opened.error());
    if (opened->size > limit) {
        ::close(opened->fd);
        return std::unexpected(UserFileError(UserFileError::Kind::tooLarge, path, {}, limit));
    }
    // The size is only a first guess: the file may grow or shrink meanwhile,
    // and files of the kernel's own state none. Room for a byte more tells
    // a read that stops at the size from one that fills the buffer.
    const qsizetype stated = qsizetype(std::max<qint64>(opened->size, 0));
    if (buffer.size() <= stated)
        buffer.resize(stated + 1);
    qsizetype filled = 0;
    int failure = 0;
    while (filled <= limit) {
        if (filled == buffer.size())
            buffer.resize(qsizetype(std::min<qint64>(qint64(buffer.size()) * 2, limit + 1)));
        const ssize_t got = ::read(opened->fd, buffer.data() + filled, size_t(buffer.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN) {
            readBlocking(opened->fd);
            continue;
        }
        if (got <= 0) {
            failure = got < 0 ? errno : 0;
            break;
        }
        filled += got;
        // A read of a regular file stops short of the room given only at
        // the file's end, and the room is larger than the size the file had
        // when opened: reaching that size, it ended there, and no read more
        // is needed to find out.
        if (filled == stated)
            break;
    }
    ::close(opened->fd);
    if (failure != 0)
        return std::unexpected(UserFileError(UserFileError::Kind::unreadable, path, qt_error_string(failure)));
    if (filled > limit)
        return std::unexpected(UserFileError(UserFileError::Kind::tooLarge, path, {}, limit));
    return Contents{QByteArrayView(buffer.constData(), filled), opened->modified, opened->size};
}
