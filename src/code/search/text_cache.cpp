#include "code/search/text_cache.h"

#include "code/workspace/checkout_files.h"
#include "platform/file_name_bytes.h"
#include "platform/user_file_reader.h"

#include <sys/stat.h>

TextCache::TextCache(qsizetype budget) : m_shardBudget(budget / shardCount) {}

qsizetype TextCache::cost(const QString& file, const Entry& entry)
{
    // The key is held twice, in the table and in the use order, beside
    // the text and the bookkeeping of both.
    constexpr qsizetype bookkeeping = 96;
    return 2 * file.size() * qsizetype(sizeof(QChar)) +
           (entry.text ? entry.text->size() : 0) * qsizetype(sizeof(QChar)) + bookkeeping;
}

std::optional<QString> TextCache::readCachedText(const QString& file, QByteArray& buffer, const Worth& worth)
{
    Shard& shard = m_shards[qHash(file) % shardCount];
    const bool held = [&] {
        const std::lock_guard lock(shard.lock);
        return shard.entries.contains(file);
    }();
    struct stat status {};
    if (held && ::stat(FileNameBytes::bytes(file).constData(), &status) == 0) {
        const qint64 modified = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
        const std::lock_guard lock(shard.lock);
        const auto found = shard.entries.find(file);
        if (found != shard.entries.end() && found->modified == modified && found->size == status.st_size) {
            shard.order.splice(shard.order.begin(), shard.order, found->used);
            return found->text;
        }
    }
    const auto read = UserFileReader::readInto(file, CheckoutFiles::maximumTextSize, buffer);
    if (!read) {
        // Nothing to know it by while it stays so: it is opened again.
        const std::lock_guard lock(shard.lock);
        drop(shard, file);
        return std::nullopt;
    }
    if (worth && !worth(read->bytes))
        return std::nullopt;
    Entry entry{.modified = read->modified, .size = read->size, .text = std::nullopt, .used = {}};
    if (auto decoded = CheckoutFiles::decodeText(QByteArray::fromRawData(read->bytes.data(), read->bytes.size())))
        entry.text = std::move(decoded->text);
    std::optional<QString> text = entry.text;
    keep(shard, file, std::move(entry));
    return text;
}

void TextCache::drop(Shard& shard, const QString& file)
{
    if (const auto stale = shard.entries.find(file); stale != shard.entries.end()) {
        shard.bytes -= cost(file, *stale);
        shard.order.erase(stale->used);
        shard.entries.erase(stale);
    }
}

void TextCache::keep(Shard& shard, const QString& file, Entry entry)
{
    const qsizetype added = cost(file, entry);
    const std::lock_guard lock(shard.lock);
    drop(shard, file);
    if (added > m_shardBudget)
        return;
    shard.order.push_front(file);
    entry.used = shard.order.begin();
    shard.entries.insert(file, std::move(entry));
    shard.bytes += added;
    while (shard.bytes > m_shardBudget) {
        const auto oldest = shard.entries.find(shard.order.back());
        shard.bytes -= cost(oldest.key(), *oldest);
        shard.entries.erase(oldest);
        shard.order.pop_back();
    }
}

qsizetype TextCache::bytesKept()
{
    qsizetype kept = 0;
    for (Shard& shard : m_shards) {
        const std::lock_guard lock(shard.lock);
        kept += shard.bytes;
    }
    return kept;
}
