#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

// The texts of files a search decoded before, shared by the searches of one
// workspace, so a file unchanged since it was last decoded costs one
// metadata query, and a file the cache does not hold costs none beside its
// read. Only files worth decoding are decoded, and the texts kept
// are bounded by their size: past the budget the least recently used go.
// Keys are absolute paths, so the texts of different checkouts never mix.
// Safe to use from several threads; the entries are split among locks of
// their own, so the threads of one search rarely wait for each other.
class TextCache {
public:
    // The bytes of text kept at most, as UTF-16 in memory.
    static constexpr qsizetype defaultBudget = qsizetype(64) << 20;

    explicit TextCache(qsizetype budget = defaultBudget);

    // Whether the bytes of a file, before decoding, may be of use.
    using Worth = std::function<bool(QByteArrayView bytes)>;

    // The file's text as the workspace decodes it: from the cache while the
    // file's modification time and size are the ones it was read with, else
    // read again, into `buffer` (kept by the caller from one file to the
    // next). None for a file over 4 MiB (never read), one that cannot be
    // read, one the workspace does not take as text, or one whose bytes
    // `worth` turns down (neither decoded nor kept).
    std::optional<QString> readCachedText(const QString& file, QByteArray& buffer, const Worth& worth = {});

    // The memory the kept entries take, by the same count as the budget.
    qsizetype bytesKept();

private:
    struct Entry {
        // The content's modification time in nanoseconds since 1970.
        qint64 modified = 0;
        qint64 size = 0;
        // None for a file that is not text.
        std::optional<QString> text;
        // Where the entry stands in its shard's use order.
        std::list<QString>::iterator used;
    };
    struct Shard {
        // Held for the look-up and the store only, never while reading.
        std::mutex lock;
        QHash<QString, Entry> entries;
        // Most recently used first.
        std::list<QString> order;
        qsizetype bytes = 0;
    };
    static constexpr qsizetype shardCount = 16;

    static qsizetype cost(const QString& file, const Entry& entry);
    void keep(Shard& shard, const QString& file, Entry entry);
    // Forgets the file's entry, if any; the shard's lock is held.
    static void drop(Shard& shard, const QString& file);

    qsizetype m_shardBudget;
    std::array<Shard, shardCount> m_shards;
};
