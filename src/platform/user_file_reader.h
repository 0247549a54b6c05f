#pragma once

#include "platform/user_file_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

#include <expected>
#include <memory>

// Reading a file a user named, which may be anything the file system holds.
// It is opened without waiting (a pipe with no writer would hold the open,
// and the whole app with it, forever), taken only when it is a regular file
// (a device or a pipe may never end, a folder or a socket has no bytes), and
// read no further than one byte past the caller's limit, so a file too large
// is known without reading it whole.
// Paths are the text of a file name's bytes (see FileNameBytes).
namespace UserFileReader {

// The file, open for reading from its start.
std::expected<std::unique_ptr<QFile>, UserFileError> open(const QString& path);
// The whole file, when it holds at most `limit` bytes.
std::expected<QByteArray, UserFileError> read(const QString& path, qint64 limit);

// A file read whole into a buffer of the caller's.
struct Contents {
    // At the buffer's start, valid until the buffer is used again.
    QByteArrayView bytes;
    // The opened file's modification time in nanoseconds since 1970, and its
    // size, as they were when it was opened.
    qint64 modified = 0;
    qint64 size = 0;
};
// As `read`, into `buffer`, which grows as needed and is never shrunk, so
// that one buffer serves many reads without allocating for each.
std::expected<Contents, UserFileError> readInto(const QString& path, qint64 limit, QByteArray& buffer);

} // namespace UserFileReader
