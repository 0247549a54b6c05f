#include "platform/trash.h"

#include "platform/file_name_bytes.h"
#include "platform/private_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

FileError refusal(const QString& path, const QString& reason)
{
    return FileError(
        path, QStringLiteral("“%1” couldn't be moved to the Trash: %2.")
                  .arg(FileNameBytes::shown(path.sliced(path.lastIndexOf(u'/') + 1)), reason));
}

// Qt refuses a symbolic link whose target is gone, and reaches a file by a
// name it reads as UTF-8, which a name that is not UTF-8 is not; but both
// belong in the Trash like anything else. Such an item goes into the home
// Trash here, by its bytes, under the first free name ("name", "name.2", …),
// after its record in "info" has claimed that name, as the freedesktop.org
// rules ask.
std::expected<void, FileError> moveByHand(const QString& path, const QString& homeTrash)
{
    const QByteArray files = QFile::encodeName(homeTrash) + "/files/";
    const QByteArray info = QFile::encodeName(homeTrash) + "/info/";
    if (!makePrivateFolder(homeTrash + QStringLiteral("/files")) || !makePrivateFolder(homeTrash + QStringLiteral("/info")))
        return std::unexpected(refusal(path, QStringLiteral("the Trash folder could not be made")));

    QByteArray item = FileNameBytes::bytes(path);
    if (!item.startsWith('/'))
        item.prepend(QFile::encodeName(QDir::currentPath()) + '/');
    const QByteArray name = item.sliced(item.lastIndexOf('/') + 1);
    const QByteArray record =
        "[Trash Info]\nPath=" + item.toPercentEncoding("/") +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toUtf8() +
        '\n';
    for (int copy = 1;; ++copy) {
        const QByteArray taken = copy == 1 ? name : name + '.' + QByteArray::number(copy);
        const QByteArray claim = info + taken + ".trashinfo";
        const int fd = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::unexpected(refusal(path, qt_error_string(errno)));
        }
        const bool written = ::write(fd, record.constData(), size_t(record.size())) == record.size();
        const int failure = written ? 0 : errno;
        ::close(fd);
        const int moved =
            written ? ::renameat2(AT_FDCWD, item.constData(), AT_FDCWD, (files + taken).constData(), RENAME_NOREPLACE)
                    : -1;
        if (moved == 0)
            return {};
        const int error = written ? errno : failure;
        ::unlink(claim.constData());
        if (written && error == EEXIST)
            continue;
        return std::unexpected(refusal(path, qt_error_string(error)));
    }
}

} // namespace

std::expected<void, FileError> Trash::move(const QString& path)
{
    // Qt 6.4 moves the item into "files" under the working folder when it cannot
    // make the home Trash (for instance when the data home does not exist yet),
    // so the home Trash is made first and nothing is moved without it.
    const QString homeTrash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    if (!makePrivateFolder(homeTrash))
        return std::unexpected(refusal(path, QStringLiteral("the Trash folder could not be made")));

    const QFileInfo item(path);
    if ((item.isSymLink() && !item.exists()) || path != QFile::decodeName(FileNameBytes::bytes(path)))
        return moveByHand(path, homeTrash);

    QFile file(path);
    if (!file.moveToTrash())
        return std::unexpected(refusal(path, file.errorString()));
    return {};
}
