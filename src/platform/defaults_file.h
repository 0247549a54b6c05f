#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

// The values of one settings file as this process holds them, shared by every
// `Defaults` on that file so a change through one reads back through all.
// Reads and changes never wait on the disk: the file is read once, when the
// first of them opens it, and changes reach it by `write`, which syncs the file
// to the disk and so may wait long behind another program's writes; it is
// meant for a thread of its own.
class DefaultsFile {
public:
    // The file at `path`, read now unless this process holds it already.
    static std::shared_ptr<DefaultsFile> of(const QString& path);

    explicit DefaultsFile(const QString& path);

    // Where the file lives, as QSettings names it.
    const QString& path() const { return m_path; }

    std::optional<QVariant> value(const QString& key) const;
    // The value that was there.
    std::optional<QVariant> set(const QString& key, const QVariant& value);
    // True when the key was there.
    bool remove(const QString& key);

    // Writes the changes made since the last write, after any write another
    // thread is making; nothing when there are none.
    void write();

private:
    // QSettings writes the file anew each time, and the new file takes the
    // old one's permissions; so the first write makes sure there is an
    // owner-only file (in an owner-only folder when it makes one) to replace.
    void keepOwnerOnly();

    QString m_path;
    mutable std::mutex m_lock;
    QHash<QString, QVariant> m_values;
    // The keys set or removed since the last write.
    QSet<QString> m_changed;
    // Held through a write, so writes reach the file in the order their
    // changes were made; it guards the flag below too.
    std::mutex m_writing;
    bool m_ownerOnlyChecked = false;
};
