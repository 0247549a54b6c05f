#include "git/git_index.h"

#include "git/ancestor_folders.h"
#include "platform/file_name_bytes.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype indexChecksumSize = 20;
// Stat data, id and flags: the part of an entry before its path.
constexpr qsizetype indexEntryHeaderSize = 62;
constexpr quint16 indexExtendedFlag = 0x4000;
constexpr quint16 indexSkipWorktreeFlag = 0x4000;
constexpr quint16 indexIntentToAddFlag = 0x2000;

quint32 indexWord(const char* at)
{
    return qFromBigEndian<quint32>(at);
}

quint16 indexHalfWord(const char* at)
{
    return qFromBigEndian<quint16>(at);
}

GitError damagedIndex(const char* problem)
{
    return GitError::corrupt(QStringLiteral("index ") + QLatin1String(problem));
}

// Version 4's count of bytes to drop from the previous path: seven bits a
// byte, most significant first, each continuation adding one so that no
// value has two spellings. Nothing when it runs past `end` or overflows.
std::optional<qsizetype> readIndexVarint(const char*& at, const char* end)
{
    if (at >= end)
        return std::nullopt;
    auto byte = static_cast<unsigned char>(*at++);
    quint64 value = byte & 0x7f;
    while (byte & 0x80) {
        if (at >= end || value >= (quint64(1) << 48))
            return std::nullopt;
        byte = static_cast<unsigned char>(*at++);
        value = ((value + 1) << 7) | (byte & 0x7f);
    }
    return qsizetype(value);
}

// The root's tree id from the cache of trees: an empty path, the count of
// entries it covers ("-1" once a change made it stale), the count of
// subtrees, a line feed, then the id. Nothing for a stale or malformed root.
std::optional<ObjectID> rootTree(QByteArrayView data)
{
    const qsizetype lineEnd = data.indexOf('\n');
    if (!data.startsWith('\0') || lineEnd < 0 || data.at(1) == '-')
        return std::nullopt;
    return ObjectID::fromRaw(
        data.sliced(lineEnd + 1).first(std::min(data.size() - lineEnd - 1, qsizetype(ObjectID::size))));
}

} // namespace

std::expected<GitIndex, GitError> GitIndex::parse(QByteArrayView data, qint64 written)
{
    if (data.size() < 12 + indexChecksumSize)
        return std::unexpected(damagedIndex("is cut short"));
    const QByteArrayView body = data.first(data.size() - indexChecksumSize);
    // The checksum is worked out beside the reading of the entries, which it
    // would otherwise add to; a file that fails it is refused all the same.
    auto checksum = std::async(std::launch::async, [body] { return ObjectID::digest(body); });
    auto parsed = parseBody(body, written);
    if (checksum.get().view() != data.last(indexChecksumSize))
        return std::unexpected(damagedIndex("fails its checksum"));
    return parsed;
}

std::expected<GitIndex, GitError> GitIndex::parseBody(QByteArrayView body, qint64 written)
{
    if (!body.startsWith("DIRC"))
        return std::unexpected(damagedIndex("has no signature"));
    const quint32 version = indexWord(body.data() + 4);
    if (version < 2 || version > 4)
        return std::unexpected(damagedIndex("has a version this reader does not know"));
    const quint32 count = indexWord(body.data() + 8);

    GitIndex index;
    index.m_written = written;
    index.m_orders = count;
    const char* at = body.data() + 12;
    const char* const end = body.data() + body.size();
    QByteArray path;
    // Every key's text lies in one block, which saves an allocation per
    // entry when the index is read and a release per entry when it goes.
    // Where each entry's path lies in it is noted first: the block grows
    // while the paths are added, which would move keys made on the way.
    struct Staged {
        Entry entry;
        qsizetype from = 0;
    };
    std::vector<Staged> staged;
    staged.reserve(qsizetype(std::min<quint32>(count, quint32(body.size() / indexEntryHeaderSize))));
    bool allPlain = true;
    for (quint32 n = 0; n < count; ++n) {
        const char* const start = at;
        if (end - at < indexEntryHeaderSize)
            return std::unexpected(damagedIndex("is cut short"));
        Entry entry;
        entry.changedSeconds = indexWord(at);
        entry.changedNanoseconds = indexWord(at + 4);
        entry.modifiedSeconds = indexWord(at + 8);
        entry.modifiedNanoseconds = indexWord(at + 12);
        entry.inode = indexWord(at + 20);
        entry.mode = indexWord(at + 24);
        entry.owner = indexWord(at + 28);
        entry.group = indexWord(at + 32);
        entry.size = indexWord(at + 36);
        entry.id = *ObjectID::fromRaw(QByteArrayView(at + 40, ObjectID::size));
        entry.order = n;
        const quint16 flags = indexHalfWord(at + 60);
        at += indexEntryHeaderSize;
        quint16 moreFlags = 0;
        if (flags & indexExtendedFlag) {
            if (version < 3 || end - at < 2)
                return std::unexpected(damagedIndex("has a malformed entry"));
            moreFlags = indexHalfWord(at);
            at += 2;
        }
        if (version == 4) {
            const std::optional<qsizetype> drop = readIndexVarint(at, end);
            if (!drop || *drop > path.size())
                return std::unexpected(damagedIndex("has a malformed path"));
            path.truncate(path.size() - *drop);
        } else {
            path.clear();
        }
        const char* const nul = static_cast<const char*>(std::memchr(at, 0, end - at));
        if (!nul)
            return std::unexpected(damagedIndex("is cut short"));
        path.append(at, nul - at);
        at = nul + 1;
        // Before version 4 each entry is padded with one to eight NULs to a
        // multiple of eight bytes.
        if (version < 4) {
            at = start + ((nul - start + 8) & ~qsizetype(7));
            if (at > end)
                return std::unexpected(damagedIndex("is cut short"));
        }
        const int stage = (flags >> 12) & 3;
        if (stage == 0 && !(moreFlags & (indexSkipWorktreeFlag | indexIntentToAddFlag))) {
            staged.push_back({entry, index.m_keyText.size()});
            FileNameBytes::appendText(index.m_keyText, path);
            index.m_holdsSubmodules = index.m_holdsSubmodules || entry.mode == submoduleMode;
        } else if (stage != 0 || (moreFlags & indexSkipWorktreeFlag))
            allPlain = false;
    }

    index.m_entries.reserve(qsizetype(staged.size()));
    QStringView lastFolder;
    for (std::size_t n = 0; n < staged.size(); ++n) {
        const qsizetype to = n + 1 < staged.size() ? staged[n + 1].from : index.m_keyText.size();
        QString key = QString::fromRawData(index.m_keyText.constData() + staged[n].from, to - staged[n].from);
        // Entries come sorted by path, so most share the folder of the one
        // before, whose ancestors are in already.
        const qsizetype cut = key.lastIndexOf(u'/');
        if (cut > 0 && QStringView(key).first(cut) != lastFolder) {
            addAncestorFolders(index.m_folders, key);
            lastFolder = QStringView(key).first(cut);
        }
        index.m_entries.insert(std::move(key), staged[n].entry);
    }

    // Extensions: a name, a size and the data. One whose name starts with an
    // upper-case letter only speeds git up and may be skipped.
    while (at < end) {
        if (end - at < 8)
            return std::unexpected(damagedIndex("has a malformed extension"));
        const quint32 size = indexWord(at + 4);
        if (size > quint64(end - at - 8))
            return std::unexpected(damagedIndex("has a malformed extension"));
        if (*at < 'A' || *at > 'Z')
            return std::unexpected(damagedIndex("has an extension this reader does not know"));
        if (QByteArrayView(at, 4) == "TREE" && allPlain)
            index.m_tree = rootTree(QByteArrayView(at + 8, size));
        at += 8 + size;
    }
    return index;
}

const GitIndex::Entry* GitIndex::find(const QString& path) const
{
    const auto found = m_entries.constFind(path);
    return found == m_entries.cend() ? nullptr : &*found;
}

bool GitIndex::isUnchanged(const Entry& entry, const FileStat& stat) const
{
    if (qint64(entry.modifiedSeconds) >= m_written)
        return false;
    const bool isLink = S_ISLNK(stat.mode);
    const quint32 type = entry.mode & S_IFMT;
    if (type != (isLink ? quint32(S_IFLNK) : quint32(S_IFREG)) || (!isLink && !S_ISREG(stat.mode)))
        return false;
    // git writes a size of zero for an entry it found racily clean, so that
    // only content it has just hashed can match it.
    static const ObjectID empty = ObjectID::forBlob({});
    if (entry.size == 0 && entry.id != empty)
        return false;
    return entry.modifiedSeconds == quint32(stat.modifiedSeconds) &&
           entry.modifiedNanoseconds == quint32(stat.modifiedNanoseconds) &&
           entry.changedSeconds == quint32(stat.changedSeconds) &&
           entry.changedNanoseconds == quint32(stat.changedNanoseconds) && entry.inode == quint32(stat.inode) &&
           entry.owner == stat.owner && entry.group == stat.group && entry.size == quint32(stat.size);
}
