/*
 * Makes a uniquely named folder under the app's cache folder and deletes it together with its
 * owner. `m_path` is the whole state: an empty one owns nothing, which is what a move leaves
 * behind.
 */
#include "text/scratch_folder.h"

#include "platform/cache_folder.h"
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <system_error>
#include <utility>

#include <stdlib.h>

QString ScratchFolder::parentPath()
{
    const QString caches = cacheFolder();
    return caches.isEmpty() ? QString() : caches + QStringLiteral("/scratch");
}

std::expected<ScratchFolder, QString> ScratchFolder::create()
{
    const QString parent = parentPath();
    if (parent.isEmpty())
        return std::unexpected(QStringLiteral("there is no cache folder to make it in"));
    if (!makePrivateFolder(parent))
        return std::unexpected(QStringLiteral("%1 couldn't be made").arg(parent));
    // mkdtemp makes the folder with mode 0700 and never takes an existing one.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/run-XXXXXX"));
    // mkdtemp writes the final name over the X's in `pattern`, so the path has to be read back
    // from it afterwards.
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(QString::fromStdString(std::generic_category().message(errno)));
    return ScratchFolder(QFile::decodeName(pattern));
}

ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

ScratchFolder& ScratchFolder::operator=(ScratchFolder&& other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

ScratchFolder::~ScratchFolder()
{
    remove();
}

void ScratchFolder::remove()
{
    // An object that was moved from has an empty path, and QDir would take that for the current
    // folder.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    m_path.clear();
}
