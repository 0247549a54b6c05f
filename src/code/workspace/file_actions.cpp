#include "code/workspace/file_actions.h"

#include "code/workspace/file_path.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString copyFailure(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Copies one item, "target" not existing yet.
std::expected<void, QString> copyItem(const QByteArray& source, const QByteArray& target)
{
    struct stat info {};
    if (::lstat(source.constData(), &info) != 0)
        return std::unexpected(copyFailure(errno));
    if (S_ISLNK(info.st_mode)) {
        QByteArray link(info.st_size > 0 ? info.st_size : PATH_MAX, '\0');
        const ssize_t length = ::readlink(source.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return std::unexpected(copyFailure(errno));
        link.truncate(length);
        if (::symlink(link.constData(), target.constData()) != 0)
            return std::unexpected(copyFailure(errno));
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(target.constData(), info.st_mode & 07777) != 0)
            return std::unexpected(copyFailure(errno));
        DIR* folder = ::opendir(source.constData());
        if (!folder)
            return std::unexpected(copyFailure(errno));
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
        return std::unexpected(copyFailure(errno));
    const int to = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        return std::unexpected(copyFailure(error));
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
        return std::unexpected(copyFailure(error));
    }
    return {};
}

} // namespace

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
