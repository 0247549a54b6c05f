#include "code/workspace/text_file.h"

#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString textFileSystemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes `folder` and any missing folders above it.
std::expected<void, QString> makeTextFileFolders(const QByteArray& folder)
{
    if (folder.isEmpty())
        return {};
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0)
        return {};
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0) {
        if (auto made = makeTextFileFolders(folder.first(slash)); !made)
            return made;
    }
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
        return std::unexpected(textFileSystemMessage(errno));
    return {};
}

std::expected<void, QString> writeReplacing(const QByteArray& target, const QByteArray& bytes)
{
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary = target.first(slash + 1) + '.' + target.sliced(slash + 1) + ".tavrin-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::unexpected(textFileSystemMessage(errno));
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return std::unexpected(textFileSystemMessage(error));
    };
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        written += step;
    }
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
        // Only the owner's rights can be kept when the owner is someone else.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            mode &= ~mode_t(S_ISUID | S_ISGID);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return std::unexpected(textFileSystemMessage(error));
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return std::unexpected(textFileSystemMessage(error));
    }
    return {};
}

} // namespace

std::optional<QByteArray> TextFile::encode(const QString& text, const QString& lineEnding, TextEncoding encoding)
{
    QString written = text;
    if (lineEnding != u"\n")
        written.replace(u'\n', lineEnding);
    switch (encoding) {
    case TextEncoding::latin1:
        if (!std::ranges::all_of(written, [](QChar character) { return character.unicode() < 256; }))
            return std::nullopt;
        return written.toLatin1();
    case TextEncoding::utf8: {
        QStringEncoder encoder(QStringEncoder::Utf8);
        return QByteArray(encoder.encode(written));
    }
    }
    return std::nullopt;
}

std::expected<void, QString> TextFile::write(const QByteArray& target, const QByteArray& bytes)
{
    auto result = makeTextFileFolders(target.first(std::max<qsizetype>(target.lastIndexOf('/'), 0)));
    if (result)
        result = writeReplacing(target, bytes);
    return result;
}
