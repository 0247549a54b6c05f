#include "code/search/text_cache.h"

#include "code/workspace/checkout_files.h"
#include "platform/user_file_reader.h"

#include <QFile>

#include <sys/stat.h>

std::optional<QString> TextCache::readCachedText(const QString& file)
{
    struct stat status {};
    Entry entry;
    if (::stat(QFile::encodeName(file).constData(), &status) == 0) {
        entry.modified = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
        entry.size = status.st_size;
    }
    {
        const std::shared_lock lock(m_lock);
        const auto found = m_entries.constFind(file);
        if (found != m_entries.cend() && found->modified == entry.modified && found->size == entry.size)
            return found->text;
    }
    if (const auto bytes = UserFileReader::read(file, CheckoutFiles::maximumTextSize)) {
        if (auto decoded = CheckoutFiles::decodeText(*bytes))
            entry.text = std::move(decoded->text);
    }
    const std::lock_guard lock(m_lock);
    m_entries.insert(file, entry);
    return entry.text;
}
