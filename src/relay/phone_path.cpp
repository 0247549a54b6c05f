#include "relay/phone_path.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MacLink::PhonePath {

LinkError refusal(const QString& path)
{
    return LinkError(LinkError::Kind::refused,
                     QStringLiteral("Tavrin won't open ") + path + QStringLiteral(" for the phone."));
}

LinkError refusal(const FileActions::Unreached& unreached, const QString& path)
{
    switch (unreached.why) {
    case FileActions::Unreached::Why::leadsOut:
        return refusal(path);
    case FileActions::Unreached::Why::missing:
    case FileActions::Unreached::Why::system:
        break;
    }
    return LinkError(LinkError::Kind::refused, unreached.message);
}

std::expected<FileActions::Place, FileActions::Unreached> reachItem(const QString& path, const QString& checkout,
                                                                    FileActions::Missing missing)
{
    auto place = FileActions::reach(checkout, path, missing);
    struct stat info {};
    if (place && ::fstatat(place->folder.get(), place->name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode))
        return std::unexpected(FileActions::Unreached{FileActions::Unreached::Why::leadsOut, refusal(path).message()});
    return place;
}

std::expected<FileActions::Place, LinkError> resolve(const QString& path, const QString& checkout,
                                                     FileActions::Missing missing)
{
    auto place = reachItem(path, checkout, missing);
    if (!place)
        return std::unexpected(refusal(place.error(), path));
    return std::move(*place);
}

QString ReadFailure::message() const
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::expected<std::optional<QByteArray>, ReadFailure> read(const FileActions::Place& place, qint64 limit)
{
    // Without waiting: a pipe in the checkout must not hold the read up.
    const FileDescriptor file(
        ::openat(place.folder.get(), place.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return std::unexpected(ReadFailure{errno == ELOOP ? ReadFailure::Why::notAFile : ReadFailure::Why::system, errno});
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return std::unexpected(ReadFailure{ReadFailure::Why::system, errno});
    if (!S_ISREG(info.st_mode))
        return std::unexpected(ReadFailure{ReadFailure::Why::notAFile});
    if (info.st_size > limit)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(info.st_size);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(ReadFailure{ReadFailure::Why::system, errno});
        if (got == 0)
            return bytes;
        // A file that grew past the limit since it was measured.
        if (bytes.size() + got > limit)
            return std::nullopt;
        bytes.append(buffer, got);
    }
}

QString hash(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace MacLink::PhonePath
