#include "code/workspace/language_trust_key.h"

#include "code/workspace/file_path.h"
#include "git/git_repository.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
constexpr QLatin1StringView identityOpening(" (git folder ");
} // namespace

std::optional<QString> LanguageTrustKey::forRepository(const QString& folder)
{
    const auto repository = GitRepository::open(folder);
    if (!repository)
        return std::nullopt;
    const QString common = QDir::cleanPath((*repository)->commonDir());
    // A folder removed and made again may get the same inode back; its birth
    // time, to the nanosecond, tells the two apart.
    struct statx info {};
    if (::statx(AT_FDCWD, FilePath::bytes(common).constData(), 0, STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    QString identity = QString::number(info.stx_dev_major) + u':' + QString::number(info.stx_dev_minor) + u':' +
                       QString::number(info.stx_ino);
    if (info.stx_mask & STATX_BTIME)
        identity += u'@' + QString::number(info.stx_btime.tv_sec) + u'.' + QString::number(info.stx_btime.tv_nsec);
    // A clone of another project differs in its origin whatever the clock.
    if (const std::optional<QString> origin = (*repository)->remoteURL(QStringLiteral("origin")))
        identity += u' ' + *origin;
    // Every checkout of the repository shares its main working tree's answer.
    const QString main = common.endsWith(QStringLiteral("/.git")) ? common.chopped(5) : common;
    return main + identityOpening + identity + u')';
}

QString LanguageTrustKey::folder(const QString& key)
{
    // The identity goes last, after the folder, whatever the folder's name.
    const qsizetype identity = key.lastIndexOf(identityOpening);
    return identity < 0 ? key : key.left(identity);
}
