#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Things a user can name as a file that are no regular file, made at `path`
// for tests of the readers. Each returns false when it could not be made.
namespace OddFiles {

// A pipe with no writer: a plain open of it waits for one forever.
inline bool fifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A bound Unix socket; its name stays after the socket itself is closed.
inline bool socket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Two links that lead to each other.
inline bool linkLoop(const QString& path)
{
    const QString other = path + QStringLiteral(".other");
    return QFile::link(other, path) && QFile::link(path, other);
}

} // namespace OddFiles
