#include "code/workspace/file_actions.h"

#include "code/workspace/file_path.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString actionFailure(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Copies one item, "target" not existing yet.
std::expected<void, QString> copyItem(const QByteArray& source, const QByteArray& target)
{
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        return std::unexpected(actionFailure(errno));
    if (S_ISLNK(info.st_mode)) {
        QByteArray link(info.st_size > 0 ? info.st_size : PATH_MAX, '\0');
        const ssize_t length = ::readlink(source.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return std::unexpected(actionFailure(errno));
        link.truncate(length);
        if (::symlink(link.constData(), target.constData()) != 0)
            return std::unexpected(actionFailure(errno));
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(target.constData(), info.st_mode & 07777) != 0)
            return std::unexpected(actionFailure(errno));
        DIR* folder = ::opendir(source.constData());
        if (!folder)
            return std::unexpected(actionFailure(errno));
        std::expected<void, QString> result;
        while (const dirent* entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            result = copyItem(source + '/' + name, target + '/' + name);
            if (!result)
                break;
        }
        ::closedir(folder);
        return result;
    }
    const int from = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return std::unexpected(actionFailure(errno));
    const int to = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        return std::unexpected(actionFailure(error));
    }
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t step = ::write(to, buffer + written, size_t(got - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step < 0) {
                error = errno;
                break;
            }
            written += step;
        }
        if (error)
            break;
    }
    ::close(from);
    if (::close(to) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(target.constData());
        return std::unexpected(actionFailure(error));
    }
    return {};
}

QString badNameText(const QString& name)
{
    return u'“' + FilePath::shown(name) + QStringLiteral("” can't be used as a name.");
}

QString takenText(const QString& name)
{
    return QStringLiteral("There's already something named “") + FilePath::shown(name) + QStringLiteral("” here.");
}

QString lastComponent(const QString& path)
{
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

// `name` in `folder`, both relative to the checkout.
QString joinedPath(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

// Steps shared by a new file and a new folder: the checked name, its
// relative path, nothing there yet, and the folders above it made.
std::expected<QString, QString> prepareNewItem(const QString& name, const QString& folder, const QString& checkout)
{
    const auto checked = FileActions::checkName(name, FileActions::Subfolders::allowed);
    if (!checked)
        return checked;
    const QString path = joinedPath(folder, *checked);
    const QString location = checkout + u'/' + path;
    if (FileActions::exists(location))
        return std::unexpected(takenText(lastComponent(path)));
    const QByteArray bytes = FilePath::bytes(location);
    if (auto made = FileActions::makeFolders(bytes.first(bytes.lastIndexOf('/'))); !made)
        return std::unexpected(made.error());
    return path;
}

bool sameItem(const QByteArray& one, const QByteArray& other)
{
    struct stat first {}, second {};
    return ::lstat(one.constData(), &first) == 0 && ::lstat(other.constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::expected<void, QString> FileActions::makeFolders(const QByteArray& folder)
{
    struct stat info {};
    if (folder.isEmpty() || ::stat(folder.constData(), &info) == 0)
        return {};
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0) {
        if (auto made = makeFolders(folder.first(slash)); !made)
            return made;
    }
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
        return std::unexpected(actionFailure(errno));
    return {};
}

std::expected<QString, QString> FileActions::checkName(const QString& name, Subfolders subfolders)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(QStringLiteral("Type a name."));
    if (trimmed.startsWith(u'/') || trimmed.endsWith(u'/') || trimmed.contains(QChar(0)) || trimmed.contains(u':'))
        return std::unexpected(badNameText(trimmed));
    const QStringList pieces = trimmed.split(u'/');
    if (subfolders == Subfolders::refused && pieces.size() > 1)
        return std::unexpected(badNameText(trimmed));
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece == u"." || piece == u".." || piece.compare(u".git", Qt::CaseInsensitive) == 0)
            return std::unexpected(badNameText(trimmed));
    }
    return trimmed;
}

std::expected<QString, QString> FileActions::newFile(const QString& name, const QString& folder,
                                                     const QString& checkout)
{
    const auto path = prepareNewItem(name, folder, checkout);
    if (!path)
        return path;
    const int fd = ::open(FilePath::bytes(checkout + u'/' + *path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return std::unexpected(takenText(lastComponent(*path)));
        return std::unexpected(actionFailure(errno));
    }
    ::close(fd);
    return path;
}

std::expected<QString, QString> FileActions::newFolder(const QString& name, const QString& folder,
                                                       const QString& checkout)
{
    const auto path = prepareNewItem(name, folder, checkout);
    if (!path)
        return path;
    if (::mkdir(FilePath::bytes(checkout + u'/' + *path).constData(), 0777) != 0)
        return std::unexpected(actionFailure(errno));
    return path;
}

std::expected<QString, QString> FileActions::rename(const QString& path, const QString& name,
                                                    const QString& checkout)
{
    const QString old = lastComponent(path);
    if (!exists(checkout + u'/' + path))
        return std::unexpected(missingText(FilePath::shown(old)));
    const auto checked = checkName(name, Subfolders::refused);
    if (!checked)
        return checked;
    if (*checked == old)
        return path;
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    const QString renamed = joinedPath(pieces.first(pieces.size() - 1).join(u'/'), *checked);
    const bool caseOnly = checked->compare(old, Qt::CaseInsensitive) == 0;
    if (!caseOnly && exists(checkout + u'/' + renamed))
        return std::unexpected(takenText(*checked));
    const QByteArray from = FilePath::bytes(checkout + u'/' + path);
    const QByteArray to = FilePath::bytes(checkout + u'/' + renamed);
    // Never over another item, even one that appeared since the look above;
    // where the disk takes both cases for one name, the item in the way of a
    // change of case is the item itself.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        // A file system without the no-replace move has had the look above.
        if ((error == EEXIST && caseOnly && sameItem(from, to)) || error == EINVAL)
            error = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
        if (error != 0)
            return std::unexpected(actionFailure(error));
    }
    return renamed;
}

QString FileActions::missingText(const QString& name)
{
    return u'“' + name + QStringLiteral("” isn't there any more.");
}

bool FileActions::exists(const QString& file)
{
    struct stat info {};
    return ::lstat(FilePath::bytes(file).constData(), &info) == 0;
}

std::expected<QString, QString> FileActions::duplicate(const QString& path, const QString& checkout)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : path.first(slash + 1);
    const QString name = path.sliced(slash + 1);
    if (!exists(checkout + u'/' + path))
        return std::unexpected(missingText(FilePath::shown(name)));
    // A leading dot starts a name, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > 0 ? name.sliced(dot) : QString();
    QString stem = dot > 0 ? name.first(dot) : name;
    static const QRegularExpression copySuffix(QStringLiteral(" copy( \\d+)?$"));
    stem.remove(copySuffix);
    for (int number = 1;; ++number) {
        const QString copy = folder + stem + QStringLiteral(" copy") +
                             (number == 1 ? QString() : u' ' + QString::number(number)) + extension;
        if (exists(checkout + u'/' + copy))
            continue;
        if (auto copied = copyItem(FilePath::bytes(checkout + u'/' + path), FilePath::bytes(checkout + u'/' + copy));
            !copied)
            return std::unexpected(copied.error());
        return copy;
    }
}
