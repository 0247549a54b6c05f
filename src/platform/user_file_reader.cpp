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
    // Reads of a regular file never wait; the flag goes so that whoever reads
    // on gets plain blocking reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return OpenFile{fd, qint64(info.st_size)};
}

} // namespace

std::expected<std::unique_ptr<QFile>, UserFileError> UserFileReader::open(const QString& path)
{
    const auto opened = openRegular(path);
    if (!opened)
        return std::unexpected(opened.error());
    auto file = std::make_unique<QFile>();
    if (!file->open(opened->fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened->fd);
        return std::unexpected(UserFileError(UserFileError::Kind::unreadable, path, file->errorString()));
    }
    return file;
}

std::expected<QByteArray, UserFileError> UserFileReader::read(const QString& path, qint64 limit)
{
    const auto opened = openRegular(path);
    if (!opened)
        return std::unexpected(opened.error());
    if (opened->size > limit) {
        ::close(opened->fd);
        return std::unexpected(UserFileError(UserFileError::Kind::tooLarge, path, {}, limit));
    }
    // The size is only a first guess: the file may grow meanwhile.
    QByteArray bytes(qsizetype(std::clamp<qint64>(opened->size, 0, limit)) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    int failure = 0;
    while (filled <= limit) {
        if (filled == bytes.size())
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, limit + 1)));
        const ssize_t got = ::read(opened->fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failure = got < 0 ? errno : 0;
            break;
        }
        filled += got;
    }
    ::close(opened->fd);
    if (failure != 0)
        return std::unexpected(UserFileError(UserFileError::Kind::unreadable, path, qt_error_string(failure)));
    if (filled > limit)
        return std::unexpected(UserFileError(UserFileError::Kind::tooLarge, path, {}, limit));
    bytes.truncate(filled);
    return bytes;
}
