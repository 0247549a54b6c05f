#include "platform/defaults_file.h"

#include "platform/private_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<DefaultsFile> DefaultsFile::of(const QString& path)
{
    static std::mutex lock;
    static QHash<QString, std::weak_ptr<DefaultsFile>> open;
    std::lock_guard guard(lock);
    // Files no Defaults holds any more are forgotten as others open.
    for (auto it = open.begin(); it != open.end();)
        it = it->expired() ? open.erase(it) : std::next(it);
    // The name QSettings gives the file.
    const QString name = QFileInfo(path).absoluteFilePath();
    if (std::shared_ptr<DefaultsFile> held = open.value(name).lock())
        return held;
    auto file = std::make_shared<DefaultsFile>(path);
    open.insert(name, file);
    return file;
}

DefaultsFile::DefaultsFile(const QString& path)
{
    const QSettings settings(path, QSettings::IniFormat);
    m_path = settings.fileName();
    for (const QString& key : settings.allKeys())
        m_values.insert(key, settings.value(key));
}

std::optional<QVariant> DefaultsFile::value(const QString& key) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_values.constFind(key);
    return found == m_values.cend() ? std::nullopt : std::optional(*found);
}

std::optional<QVariant> DefaultsFile::set(const QString& key, const QVariant& value)
{
    std::lock_guard guard(m_lock);
    m_changed.insert(key);
    auto found = m_values.find(key);
    if (found == m_values.end()) {
        m_values.insert(key, value);
        return std::nullopt;
    }
    return std::exchange(*found, value);
}

bool DefaultsFile::remove(const QString& key)
{
    std::lock_guard guard(m_lock);
    m_changed.insert(key);
    return m_values.remove(key);
}

void DefaultsFile::write()
{
    std::lock_guard writing(m_writing);
    QHash<QString, std::optional<QVariant>> changes;
    {
        std::lock_guard guard(m_lock);
        for (const QString& key : std::as_const(m_changed)) {
            const auto found = m_values.constFind(key);
            changes.insert(key, found == m_values.cend() ? std::nullopt : std::optional(*found));
        }
        m_changed.clear();
    }
    if (changes.isEmpty())
        return;
    keepOwnerOnly();
    // Only the keys changed here are written: what another program wrote to
    // the others since stays as it wrote it.
    QSettings settings(m_path, QSettings::IniFormat);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it->has_value())
            settings.setValue(it.key(), **it);
        else
            settings.remove(it.key());
    }
    settings.sync();
}

void DefaultsFile::keepOwnerOnly()
{
    if (std::exchange(m_ownerOnlyChecked, true))
        return;
    if (!makePrivateFolder(QFileInfo(m_path).path()))
        return;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);
}
