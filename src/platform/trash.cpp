#include "platform/trash.h"

#include "platform/private_folder.h"

#include <QDateTime>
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
        path, QStringLiteral("“%1” couldn't be moved to the Trash: %2.").arg(QFileInfo(path).fileName(), reason));
}

// Qt refuses a symbolic link whose target is gone, but such a link belongs in
// the Trash like anything else. It goes into the home Trash here, under the
// first free name ("name", "name.2", …), after its record in "info" has
// claimed that name, as the freedesktop.org rules ask.
std::expected<void, FileError> moveDanglingLink(const QString& path, const QString& homeTrash)
{
    const QString files = homeTrash + QStringLiteral("/files/");
    const QString info = homeTrash + QStringLiteral("/info/");
    if (!makePrivateFolder(files) || !makePrivateFolder(info))
        return std::unexpected(refusal(path, QStringLiteral("the Trash folder could not be made")));

    const QFileInfo item(path);
    const QByteArray record =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(item.absoluteFilePath(), "/") +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toUtf8() +
        '\n';
    for (int copy = 1;; ++copy) {
        const QString name = copy == 1 ? item.fileName() : item.fileName() + u'.' + QString::number(copy);
        QFile claim(info + name + QStringLiteral(".trashinfo"));
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (claim.exists())
                continue;
            return std::unexpected(refusal(path, claim.errorString()));
        }
        const bool written = claim.write(record) == record.size() && claim.flush();
        claim.close();
        const int moved = written ? ::renameat2(AT_FDCWD, QFile::encodeName(item.absoluteFilePath()).constData(),
                                                AT_FDCWD, QFile::encodeName(files + name).constData(), RENAME_NOREPLACE)
                                  : -1;
        if (moved == 0)
            return {};
        const int failure = errno;
        claim.remove();
        if (written && failure == EEXIST)
            continue;
        return std::unexpected(refusal(path, written ? qt_error_string(failure) : claim.errorString()));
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
    if (item.isSymLink() && !item.exists())
        return moveDanglingLink(path, homeTrash);

    QFile file(path);
    if (!file.moveToTrash())
        return std::unexpected(refusal(path, file.errorString()));
    return {};
}
