#include "git/git_index.h"

#include "git/ancestor_folders.h"
#include "git/mapped_file.h"
#include "platform/file_name_bytes.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr qsizetype indexChecksumSize = 20;
// From this size on, an index is hashed on a thread of its own.
constexpr qsizetype parallelChecksumFrom = 1 << 20;
// Stat data, id and flags: the part of an entry before its path.
constexpr qsizetype indexEntryHeaderSize = 62;
constexpr quint16 indexAssumeUnchangedFlag = 0x8000;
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

// The trees git's cache of trees records, by folder ("" for the root): each
// node an empty path for the root or a folder's name, the count of entries it
// covers ("-1" once a change made it stale), the count of subtrees and a line
// feed, then the id unless stale, then its subtrees. Stale nodes are left
// out. Malformed data gives none at all: the cache only saves work.
class CachedTreesReader {
public:
    explicit CachedTreesReader(QByteArrayView data) : m_at(data.data()), m_end(data.data() + data.size()) {}

    QHash<QString, ObjectID> read()
    {
        QHash<QString, ObjectID> trees;
        if (!node(QString(), 0, trees))
            trees.clear();
        return trees;
    }

private:
    // Deeper than any path a file system takes.
    static constexpr int deepest = 2048;

    std::optional<qint64> number(char until)
    {
        const bool negative = m_at < m_end && *m_at == '-';
        if (negative)
            ++m_at;
        qint64 value = 0;
        const char* const start = m_at;
        for (; m_at < m_end && *m_at >= '0' && *m_at <= '9'; ++m_at) {
            if (value > (qint64(1) << 40))
                return std::nullopt;
            value = value * 10 + (*m_at - '0');
        }
        if (m_at == start || m_at >= m_end || *m_at != until)
            return std::nullopt;
        ++m_at;
        return negative ? -value : value;
    }

    bool node(const QString& parent, int depth, QHash<QString, ObjectID>& trees)
    {
        const char* const nul = static_cast<const char*>(std::memchr(m_at, 0, std::size_t(m_end - m_at)));
        if (!nul || depth > deepest)
            return false;
        QString path = parent;
        if (depth > 1)
            path.append(u'/');
        FileNameBytes::appendText(path, QByteArrayView(m_at, nul - m_at));
        m_at = nul + 1;
        const std::optional<qint64> entries = number(' ');
        const std::optional<qint64> subtrees = entries ? number('\n') : std::nullopt;
        if (!subtrees || *subtrees < 0)
            return false;
        if (*entries >= 0) {
            if (m_end - m_at < qsizetype(ObjectID::size))
                return false;
            trees.insert(path, *ObjectID::fromRaw(QByteArrayView(m_at, ObjectID::size)));
            m_at += ObjectID::size;
        }
        for (qint64 n = 0; n < *subtrees; ++n)
            if (!node(path, depth + 1, trees))
                return false;
        return true;
    }

    const char* m_at;
    const char* const m_end;
};

// The positions of the set bits of an EWAH-compressed bitmap as git writes
// it: the count of bits, the count of 64-bit words, the words, the position
// of the last marker word. Each marker word holds a run (its lowest bit the
// run's value, the next 32 bits its length in words) and the count of plain
// words after it. Moves `at` past the bitmap; nothing when it is malformed.
std::optional<std::vector<quint32>> readEwahBitmap(const char*& at, const char* end)
{
    if (end - at < 8)
        return std::nullopt;
    const quint32 bits = indexWord(at);
    const quint32 words = indexWord(at + 4);
    if (quint64(end - at - 8) < quint64(words) * 8 + 4)
        return std::nullopt;
    const char* word = at + 8;
    at = word + qsizetype(words) * 8 + 4;
    std::vector<quint32> set;
    quint64 position = 0;
    for (quint32 n = 0; n < words;) {
        const quint64 marker = qFromBigEndian<quint64>(word + qsizetype(n) * 8);
        ++n;
        const quint64 run = ((marker >> 1) & 0xffffffffu) * 64;
        if (position + run > bits + 63)
            return std::nullopt;
        if (marker & 1)
            for (quint64 k = 0; k < run; ++k)
                set.push_back(quint32(position + k));
        position += run;
        for (quint64 literals = marker >> 33; literals > 0; --literals, ++n, position += 64) {
            if (n >= words)
                return std::nullopt;
            const quint64 literal = qFromBigEndian<quint64>(word + qsizetype(n) * 8);
            for (int bit = 0; bit < 64; ++bit)
                if (literal & (quint64(1) << bit))
                    set.push_back(quint32(position + bit));
        }
    }
    if (std::ranges::any_of(set, [&](quint32 bit) { return bit >= bits; }))
        return std::nullopt;
    return set;
}

// The entries of one index file as they stand in it, before they are merged
// with a shared file's and sorted into the kept form.
struct IndexFile {
    struct Read {
        GitIndex::Entry entry;
        // Where its path lies in `paths`.
        qsizetype from = 0;
        qsizetype size = 0;
        int stage = 0;
        bool intentToAdd = false;
    };
    // What a split index changes of its shared file's entries: those it
    // deletes and those it replaces, by position there. Its own entries take
    // the replaced entries' places in order, with empty paths, and add the
    // rest.
    struct Link {
        ObjectID shared;
        std::vector<quint32> deleted;
        std::vector<quint32> replaced;
    };

    std::vector<Read> entries;
    QByteArray paths;
    QHash<QString, ObjectID> trees;
    std::optional<Link> link;

    QByteArrayView path(const Read& read) const { return QByteArrayView(paths).sliced(read.from, read.size); }
};

// The entries and extensions of one index file, the checksum left off.
std::expected<IndexFile, GitError> readIndexBody(QByteArrayView body)
{
    if (!body.startsWith("DIRC"))
        return std::unexpected(damagedIndex("has no signature"));
    const quint32 version = indexWord(body.data() + 4);
    if (version < 2 || version > 4)
        return std::unexpected(damagedIndex("has a version this reader does not know"));
    const quint32 count = indexWord(body.data() + 8);

    IndexFile file;
    const char* at = body.data() + 12;
    const char* const end = body.data() + body.size();
    file.entries.reserve(qsizetype(std::min<quint32>(count, quint32(body.size() / indexEntryHeaderSize))));
    // Version 4 gives each path as a change of the one before.
    qsizetype previous = 0;
    for (quint32 n = 0; n < count; ++n) {
        const char* const start = at;
        if (end - at < indexEntryHeaderSize)
            return std::unexpected(damagedIndex("is cut short"));
        IndexFile::Read read;
        GitIndex::Entry& entry = read.entry;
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
        const quint16 flags = indexHalfWord(at + 60);
        at += indexEntryHeaderSize;
        quint16 moreFlags = 0;
        if (flags & indexExtendedFlag) {
            if (version < 3 || end - at < 2)
                return std::unexpected(damagedIndex("has a malformed entry"));
            moreFlags = indexHalfWord(at);
            at += 2;
        }
        read.stage = (flags >> 12) & 3;
        read.intentToAdd = moreFlags & indexIntentToAddFlag;
        entry.assumedUnchanged = flags & indexAssumeUnchangedFlag;
        entry.skipsWorktree = moreFlags & indexSkipWorktreeFlag;
        read.from = file.paths.size();
        if (version == 4) {
            const std::optional<qsizetype> drop = readIndexVarint(at, end);
            const qsizetype before = file.entries.empty() ? 0 : file.entries.back().size;
            if (!drop || *drop > before)
                return std::unexpected(damagedIndex("has a malformed path"));
            // Copied within the block, which may move as it grows.
            const qsizetype kept = before - *drop;
            const qsizetype to = file.paths.size();
            file.paths.resize(to + kept);
            std::memcpy(file.paths.data() + to, file.paths.constData() + previous, std::size_t(kept));
        }
        const char* const nul = static_cast<const char*>(std::memchr(at, 0, end - at));
        if (!nul)
            return std::unexpected(damagedIndex("is cut short"));
        file.paths.append(at, nul - at);
        at = nul + 1;
        // Before version 4 each entry is padded with one to eight NULs to a
        // multiple of eight bytes.
        if (version < 4) {
            at = start + ((nul - start + 8) & ~qsizetype(7));
            if (at > end)
                return std::unexpected(damagedIndex("is cut short"));
        }
        read.size = file.paths.size() - read.from;
        previous = read.from;
        file.entries.push_back(read);
    }

    // Extensions: a name, a size and the data. One whose name starts with an
    // upper-case letter only speeds git up and may be skipped.
    while (at < end) {
        if (end - at < 8)
            return std::unexpected(damagedIndex("has a malformed extension"));
        const QByteArrayView name(at, 4);
        const quint32 size = indexWord(at + 4);
        if (size > quint64(end - at - 8))
            return std::unexpected(damagedIndex("has a malformed extension"));
        const char* const data = at + 8;
        at = data + size;
        if (name == "link") {
            if (size < ObjectID::size)
                return std::unexpected(damagedIndex("has a malformed extension"));
            IndexFile::Link link;
            link.shared = *ObjectID::fromRaw(QByteArrayView(data, ObjectID::size));
            const char* bitmaps = data + ObjectID::size;
            // A link to no shared file may come without bitmaps.
            if (bitmaps < at) {
                auto deleted = readEwahBitmap(bitmaps, at);
                auto replaced = deleted ? readEwahBitmap(bitmaps, at) : std::nullopt;
                if (!replaced || bitmaps != at)
                    return std::unexpected(damagedIndex("has a malformed extension"));
                link.deleted = std::move(*deleted);
                link.replaced = std::move(*replaced);
            }
            file.link = std::move(link);
            continue;
        }
        // Says only that folders may be kept as one entry, which the entries
        // show.
        if (name == "sdir")
            continue;
        if (*name.data() < 'A' || *name.data() > 'Z')
            return std::unexpected(damagedIndex("has an extension this reader does not know"));
        if (name == "TREE")
            file.trees = CachedTreesReader(QByteArrayView(data, size)).read();
    }
    return file;
}

// An index file's entries, checked against the hash at its end; a large
// file's hash is worked out while the entries are read, which it would
// otherwise add to.
std::expected<IndexFile, GitError> readIndexFile(QByteArrayView data)
{
    if (data.size() < 12 + indexChecksumSize)
        return std::unexpected(damagedIndex("is cut short"));
    const QByteArrayView body = data.first(data.size() - indexChecksumSize);
    // A small index is hashed sooner than a thread for it starts, which on
    // a busy machine waits its turn; a large one is hashed beside the read.
    if (body.size() < parallelChecksumFrom) {
        if (ObjectID::digest(body).view() != data.last(indexChecksumSize))
            return std::unexpected(damagedIndex("fails its checksum"));
        return readIndexBody(body);
    }
    // A thread of its own rather than the pool's: the read itself may run on
    // the pool and waits here for the hash, and a pool full of such waits
    // would never get to the hashes.
    auto checksum = std::async(std::launch::async, [body] { return ObjectID::digest(body); });
    auto read = readIndexBody(body);
    if (checksum.get().view() != data.last(indexChecksumSize))
        return std::unexpected(damagedIndex("fails its checksum"));
    return read;
}

// The entries of a split index: its shared file's, less those it deletes,
// with those it replaces given its own entries' data, then the entries it
// adds. `split` keeps its paths and the merged entries are put in it.
std::optional<GitError> mergeShared(IndexFile& split, IndexFile shared)
{
    const IndexFile::Link& link = *split.link;
    std::vector<bool> deleted(shared.entries.size());
    for (const quint32 position : link.deleted) {
        if (position >= shared.entries.size())
            return damagedIndex("deletes an entry its shared file lacks");
        deleted[position] = true;
    }
    if (link.replaced.size() > split.entries.size())
        return damagedIndex("replaces more entries than it holds");
    for (std::size_t n = 0; n < link.replaced.size(); ++n) {
        const quint32 position = link.replaced[n];
        if (position >= shared.entries.size() || split.entries[n].size != 0)
            return damagedIndex("replaces an entry its shared file lacks");
        // The shared entry keeps its path and takes the rest.
        IndexFile::Read& target = shared.entries[position];
        const IndexFile::Read& by = split.entries[n];
        target = {by.entry, target.from, target.size, by.stage, by.intentToAdd};
    }
    std::vector<IndexFile::Read> merged;
    merged.reserve(shared.entries.size() + split.entries.size() - link.replaced.size());
    const qsizetype offset = split.paths.size();
    split.paths.append(shared.paths);
    for (std::size_t n = 0; n < shared.entries.size(); ++n) {
        if (deleted[n])
            continue;
        merged.push_back(shared.entries[n]);
        merged.back().from += offset;
    }
    for (std::size_t n = link.replaced.size(); n < split.entries.size(); ++n) {
        if (split.entries[n].size == 0)
            return damagedIndex("adds an entry without a path");
        merged.push_back(split.entries[n]);
    }
    split.entries = std::move(merged);
    return std::nullopt;
}

} // namespace

std::expected<GitIndex, GitError> GitIndex::parse(QByteArrayView data, qint64 written, const QString& gitDir)
{
    auto read = readIndexFile(data);
    if (!read)
        return std::unexpected(read.error());
    IndexFile& file = *read;
    if (file.link && file.link->shared != ObjectID()) {
        if (gitDir.isEmpty())
            return std::unexpected(damagedIndex("is split from a shared file it cannot find"));
        const MappedFile sharedFile(gitDir + QStringLiteral("/sharedindex.") + file.link->shared.hex());
        if (!sharedFile.isMapped())
            return std::unexpected(damagedIndex("is split from a shared file that is missing"));
        const QByteArrayView sharedData = sharedFile.bytes();
        auto shared = readIndexFile(sharedData);
        if (!shared)
            return std::unexpected(shared.error());
        if (shared->link || sharedData.last(indexChecksumSize) != file.link->shared.view())
            return std::unexpected(damagedIndex("is split from a shared file that does not fit"));
        if (auto failed = mergeShared(file, std::move(*shared)))
            return std::unexpected(std::move(*failed));
    }

    GitIndex index;
    index.m_written = written;
    index.m_orders = quint32(file.entries.size());
    // Every key's text lies in one block, which saves an allocation per
    // entry when the index is read and a release per entry when it goes.
    // The block is filled first, each entry noting where its key lies: it
    // grows while the paths are added, which would move keys made on the
    // way.
    // Paths are mostly ASCII, a character a byte: the block is made as
    // large as their bytes at once.
    index.m_keyText.reserve(file.paths.size());
    bool anyConflict = false;
    qsizetype keyed = 0;
    for (std::size_t n = 0; n < file.entries.size(); ++n) {
        IndexFile::Read& read = file.entries[n];
        anyConflict = anyConflict || read.stage != 0;
        if (read.stage != 0 || read.intentToAdd) {
            QString path;
            FileNameBytes::appendText(path, file.path(read));
            addAncestorFolders(index.m_folders, path);
            if (read.stage != 0)
                index.m_conflicts.insert(path);
            index.m_unstaged.insert(std::move(path));
            continue;
        }
        // A folder kept as one entry: its path ends in "/".
        if ((read.entry.mode & S_IFMT) == S_IFDIR) {
            const QByteArrayView folder = file.path(read);
            QString path;
            FileNameBytes::appendText(path, folder.endsWith('/') ? folder.chopped(1) : folder);
            index.m_sparseFolders.insert(path, read.entry.id);
            continue;
        }
        read.entry.order = quint32(n);
        const qsizetype from = index.m_keyText.size();
        FileNameBytes::appendText(index.m_keyText, file.path(read));
        read.from = from;
        read.size = index.m_keyText.size() - from;
        file.entries[std::size_t(keyed++)] = read;
    }
    file.entries.resize(std::size_t(keyed));
    if (!anyConflict && index.m_sparseFolders.isEmpty())
        index.m_trees = std::move(file.trees);

    index.m_entries.reserve(keyed);
    index.m_paths.reserve(keyed);
    QStringView lastFolder;
    for (const IndexFile::Read& read : file.entries) {
        QString key = QString::fromRawData(index.m_keyText.constData() + read.from, read.size);
        // Entries come sorted by path, so most share the folder of the one
        // before, whose ancestors are in already.
        const qsizetype cut = key.lastIndexOf(u'/');
        if (cut > 0 && QStringView(key).first(cut) != lastFolder) {
            addAncestorFolders(index.m_folders, key);
            lastFolder = QStringView(key).first(cut);
        }
        if (read.entry.skipsWorktree || read.entry.assumedUnchanged)
            index.m_marked.append(key);
        if (read.entry.mode == submoduleMode)
            index.m_submodules.append(key);
        index.m_paths.append(key);
        index.m_entries.insert(std::move(key), read.entry);
    }
    return index;
}

std::optional<ObjectID> GitIndex::cachedTree(const QString& folder) const
{
    const auto found = m_trees.constFind(folder);
    return found == m_trees.cend() ? std::nullopt : std::optional(*found);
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
