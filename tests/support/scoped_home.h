#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

// Points HOME and the XDG base folders at a fresh temporary folder for the life
// of the object, so a test never reads or writes the user's own folders. The
// XDG folders are named but not made. The old values come back on destruction.
class ScopedHome {
public:
    ScopedHome()
    {
        set("HOME", m_root.path());
        set("XDG_DATA_HOME", path("data"));
        set("XDG_CONFIG_HOME", path("config"));
        set("XDG_CACHE_HOME", path("cache"));
    }

    ~ScopedHome()
    {
        for (auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    QString root() const { return m_root.path(); }
    QString path(const QString& relative) const { return m_root.filePath(relative); }

    // Sets (or, with an empty value, empties) one more variable for the test.
    void set(const char* name, const QString& value)
    {
        const QByteArray key(name);
        bool saved = false;
        for (const auto& entry : m_saved)
            saved = saved || entry.first == key;
        if (!saved)
            m_saved.emplace_back(key, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toUtf8());
    }

private:
    QTemporaryDir m_root;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
