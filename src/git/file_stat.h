#pragma once

#include <QtGlobal>

#include <sys/stat.h>

// What the file system says about a file, in the parts git records in its
// index to tell an unchanged file from a changed one without reading it.
struct FileStat {
    // Seconds and nanoseconds since 1970 of the last change of the content
    // and of the file's own record.
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    // Bytes (for a link, of its target text).
    qint64 size = 0;
    quint64 inode = 0;
    // Type and permission bits as the system gives them.
    quint32 mode = 0;
    quint32 owner = 0;
    quint32 group = 0;

    static FileStat of(const struct stat& info)
    {
        return {qint64(info.st_mtim.tv_sec),  qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec),
                qint64(info.st_ctim.tv_nsec), qint64(info.st_size),         quint64(info.st_ino),
                quint32(info.st_mode),        quint32(info.st_uid),         quint32(info.st_gid)};
    }

    // Nanoseconds since 1970 of the last change of the content.
    qint64 modified() const { return modifiedSeconds * 1'000'000'000 + modifiedNanoseconds; }
    bool isExecutable() const { return (mode & S_IXUSR) != 0; }

    friend bool operator==(const FileStat&, const FileStat&) = default;
};
