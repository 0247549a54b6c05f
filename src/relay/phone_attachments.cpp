/*
 * Stores the attachments of one message in a new folder and answers their paths. Control narrows
 * step by step: the private base folder is opened and checked, a fresh folder is made inside it,
 * and each file is created inside that one. From the base folder on, the work goes through open
 * descriptors instead of paths, so renaming or replacing a folder midway can't redirect a write.
 * The first failure ends the call, and files written before it stay on disk.
 */
#include "relay/phone_attachments.h"

#include "platform/file_descriptor.h"
#include "platform/private_folder.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MacLink {

namespace {

LinkError attachmentFailure(int error)
{
    return LinkError(LinkError::Kind::refused, QString::fromLocal8Bit(std::strerror(error)));
}

// The attachment's file name: the last piece of what the phone sent, or
// "Attachment" for one that is empty, hidden or holds a NUL.
QString attachmentName(const QString& sent)
{
    // With no slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole name.
    // "a/b.png" gives "b.png", "../x" gives "x", and both "photo/" and ".." end as "Attachment".
    const QString name = sent.sliced(sent.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(QChar(0)))
        return QStringLiteral("Attachment");
    return name;
}

// Opens `path` as a folder that is the user's alone, making it when missing.
std::expected<FileDescriptor, LinkError> privateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing entry is no error yet, since the folder is shared by all messages. What it
    // really is gets settled by the open and the checks below.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(attachmentFailure(errno));
    // O_NOFOLLOW with O_DIRECTORY refuses a link or a plain file in the folder's place. O_PATH is
    // enough, as the descriptor only serves fstat and the calls relative to it.
    FileDescriptor folder(::open(name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen())
        return std::unexpected(attachmentFailure(errno));
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0)
        return std::unexpected(attachmentFailure(errno));
    // Examined through the descriptor, so the answer is about the very folder that will be used.
    // The mask 077 covers the group's and others' bits: 0700 leaves 0 and passes, 0755 leaves 055
    // and is refused.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return std::unexpected(LinkError(LinkError::Kind::refused,
                                         QStringLiteral("Tavrin won't keep the phone's files in ") + path +
                                             QStringLiteral(": others can reach that folder.")));
    return folder;
}

std::expected<void, LinkError> writeAttachment(int folder, const QByteArray& name, const QByteArray& data)
{
    // An earlier file of the same message with this name gives way.
    if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
        return std::unexpected(attachmentFailure(errno));
    // O_EXCL makes creation fail if something took the name since the unlink, rather than write
    // into it.
    const FileDescriptor file(
        ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen())
        return std::unexpected(attachmentFailure(errno));
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped: of
    // 10,000 bytes with 4,096 taken, the next call offers 5,904. EINTR repeats the same piece.
    // Empty data skips the loop and leaves an empty file.
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t step = ::write(file.get(), data.constData() + written, size_t(data.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return std::unexpected(attachmentFailure(errno));
        written += step;
    }
    return {};
}

} // namespace

std::expected<QStringList, LinkError> storeAttachments(const QList<Attachment>& attachments, const QString& temporary)
{
    if (attachments.isEmpty())
        return QStringList();
    if (temporary.isEmpty() || !makePrivateFolder(temporary))
        return std::unexpected(LinkError(LinkError::Kind::refused,
                                         QStringLiteral("Tavrin has no folder of this user's own for the phone's files.")));
    const QString base = temporary + QStringLiteral("/From the phone");
    const auto shared = privateFolder(base);
    if (!shared)
        return std::unexpected(shared.error());
    QString message;
    // The folder name is eight hex digits from a random UUID. mkdirat refuses a name already
    // taken, so a clash draws another name instead of mixing two messages; other errors end the
    // loop.
    for (;;) {
        message = QUuid::createUuid().toString(QUuid::WithoutBraces).first(8).toUpper();
        if (::mkdirat(shared->get(), QFile::encodeName(message).constData(), 0700) == 0)
            break;
        if (errno != EEXIST)
            return std::unexpected(attachmentFailure(errno));
    }
    const FileDescriptor folder(
        ::openat(shared->get(), QFile::encodeName(message).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen())
        return std::unexpected(attachmentFailure(errno));
    QStringList written;
    for (const Attachment& attachment : attachments) {
        const QString name = attachmentName(attachment.name);
        if (const auto stored = writeAttachment(folder.get(), QFile::encodeName(name), attachment.data); !stored)
            return std::unexpected(stored.error());
        // The path repeats the steps taken through the descriptors, so it must be put together
        // from the same `base`, `message` and cleaned `name`.
        written.append(base + u'/' + message + u'/' + name);
    }
    return written;
}

} // namespace MacLink
