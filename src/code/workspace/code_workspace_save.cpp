#include "code/workspace/code_workspace.h"

#include "code/workspace/file_path.h"

#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <expected>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes `folder` and any missing folders above it.
std::expected<void, QString> makeFolders(const QByteArray& folder)
{
    if (folder.isEmpty())
        return {};
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0)
        return {};
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0) {
        if (auto made = makeFolders(folder.first(slash)); !made)
            return made;
    }
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
        return std::unexpected(systemMessage(errno));
    return {};
}

// Replaces the file at `target` whole or not at all: the bytes go to a new file
// beside it, which takes the old file's mode and owner and then its name. A new
// file gets the mode the process's umask gives.
std::expected<void, QString> writeReplacing(const QByteArray& target, const QByteArray& bytes)
{
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary = target.first(slash + 1) + '.' + target.sliced(slash + 1) + ".tavrin-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::unexpected(systemMessage(errno));
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return std::unexpected(systemMessage(error));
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
        return std::unexpected(systemMessage(error));
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return std::unexpected(systemMessage(error));
    }
    return {};
}

} // namespace

bool CodeWorkspace::save(OpenFile* tab)
{
    if (!tab)
        tab = selectedTab();
    if (!tab || !tab->document().isDirty || !m_checkout)
        return true;
    const std::optional<QString> text = tab->editor().text();
    if (!text)
        return true;
    CodeDocument document = tab->document();
    // A file that cannot be edited here is never written over.
    if (document.unreadable)
        return false;
    if (document.outside && document.outside->stage.holdsSaving())
        return false;

    // The file must still be what the tab loaded. A record of a deleted file
    // lets saving put it back, but only while nothing is there.
    const DiskRead current = readDisk(document.path);
    const bool puttingBack =
        document.outside && document.outside->stage.kind == OutsideChange::Stage::Kind::deleted && !current.exists;
    if (!puttingBack) {
        const std::optional<QString> now = current.text ? std::optional(current.text->text) : std::optional<QString>();
        if (current.exists != document.disk.has_value() || now != document.disk) {
            const std::optional<CodeFile> entry = fileEntry(document.path);
            tab->noteOutsideChange(entry ? entry->workID : std::nullopt, m_timing.now());
            return false;
        }
    }

    QString written = *text;
    if (document.lineEnding != u"\n")
        written.replace(u'\n', document.lineEnding);
    QByteArray bytes;
    if (document.encoding == TextEncoding::latin1) {
        const bool fits = std::ranges::all_of(written, [](QChar character) { return character.unicode() < 256; });
        if (!fits) {
            setProblem(document.path +
                       QStringLiteral(" is Latin-1 text, and something typed here has no Latin-1 form. Nothing was "
                                      "saved."));
            return false;
        }
        bytes = written.toLatin1();
    } else {
        QStringEncoder encoder(QStringEncoder::Utf8);
        bytes = encoder.encode(written);
    }

    // Links are followed, so saving writes where a link leads and the link
    // stays, but never outside the checkout.
    const std::optional<QByteArray> inside = diskPath(document.path);
    if (!inside) {
        setProblem(QStringLiteral("Could not save ") + document.path + QStringLiteral(": ") + outsideMessage);
        return false;
    }
    const QByteArray& target = *inside;
    auto result = makeFolders(target.first(std::max<qsizetype>(target.lastIndexOf('/'), 0)));
    if (result)
        result = writeReplacing(target, bytes);
    if (!result) {
        setProblem(QStringLiteral("Could not save ") + document.path + QStringLiteral(": ") + result.error());
        return false;
    }

    document.disk = *text;
    document.isDirty = false;
    document.outside.reset();
    tab->setDocument(document);
    discardDraft(tab);
    rescan();
    return true;
}
