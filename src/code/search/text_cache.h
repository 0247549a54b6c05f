#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <shared_mutex>

// The texts of files a search read before, shared by the searches of one
// workspace, so a file unchanged since it was last read costs one metadata
// query. Entries are never removed; keys are absolute paths, so the texts of
// different checkouts never mix. Safe to use from several threads.
class TextCache {
public:
    struct Entry {
        // The content's modification time in nanoseconds since 1970, 0 when
        // it could not be read.
        qint64 modified = 0;
        qint64 size = 0;
        // None for a file that is too large, unreadable or not text.
        std::optional<QString> text;
    };

    // The file's text as the workspace decodes it: from the cache while the
    // file's modification time and size are the ones it was read with, else
    // read again. None for a file over 4 MiB (never read), one that cannot be
    // read, or one the workspace does not take as text.
    std::optional<QString> readCachedText(const QString& file);

private:
    // Held for the look-up and the store only, never while reading; the
    // look-ups of a search's threads share it, as a warm search only looks up.
    std::shared_mutex m_lock;
    QHash<QString, Entry> m_entries;
};
