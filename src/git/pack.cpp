#include "git/pack.h"

#include "git/git_delta.h"
#include "git/loose_object.h"

#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint64_t firstEntry = 12;
constexpr qsizetype packChecksum = 20;

enum EntryType : std::uint8_t { commitType = 1, treeType = 2, blobType = 3, tagType = 4, ofsDelta = 6, refDelta = 7 };

GitError packCorrupt(const char* detail)
{
    return GitError::corrupt(QString::fromLatin1(detail));
}

// Maps a whole file read-only. The mapping lives as long as the QFile object.
std::expected<QByteArrayView, GitError> mapWhole(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(GitError::corrupt(QStringLiteral("cannot open ") + QFileInfo(file).fileName()));
    if (file.size() == 0)
        return QByteArrayView();
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return std::unexpected(GitError::corrupt(QStringLiteral("cannot map ") + QFileInfo(file).fileName()));
    return QByteArrayView(reinterpret_cast<const char*>(bytes), file.size());
}

} // namespace

std::expected<std::unique_ptr<Pack>, GitError> Pack::open(const QString& indexPath, const QString& packPath)
{
    auto indexFile = std::make_unique<QFile>(indexPath);
    const auto indexBytes = mapWhole(*indexFile);
    if (!indexBytes)
        return std::unexpected(indexBytes.error());
    auto packFile = std::make_unique<QFile>(packPath);
    const auto packBytes = mapWhole(*packFile);
    if (!packBytes)
        return std::unexpected(packBytes.error());

    auto index = PackIndex::create(*indexBytes, QFileInfo(indexPath).fileName());
    if (!index)
        return std::unexpected(index.error());
    if (packBytes->size() < qsizetype(firstEntry) || !packBytes->startsWith("PACK"))
        return std::unexpected(GitError::corrupt(QStringLiteral("pack ") + QFileInfo(packPath).fileName() +
                                                 QStringLiteral(" is not a pack")));
    // Entries lie between the header and the checksum of everything before
    // it, which ends the pack; none reaches into that checksum.
    const QByteArrayView entries = packBytes->first(std::max(qsizetype(firstEntry), packBytes->size() - packChecksum));
    return std::unique_ptr<Pack>(new Pack(std::move(indexFile), std::move(packFile), entries, *index));
}

std::expected<std::optional<PackIndex::Location>, GitError> Pack::find(const ObjectID& id) const
{
    return m_index.find(id, std::uint64_t(m_data.size()));
}

std::expected<std::uint8_t, GitError> Pack::readByte(std::uint64_t at) const
{
    if (at >= std::uint64_t(m_data.size()))
        return std::unexpected(packCorrupt("read past the end of a pack"));
    return std::uint8_t(m_data[qsizetype(at)]);
}

namespace {

// The bytes of remembered delta bases (as much as git keeps by default);
// past it, the oldest are dropped until there is room again.
constexpr qsizetype basesLimit = 96 * 1024 * 1024;

} // namespace

std::expected<GitObject, GitError> Pack::entry(const PackIndex::Location& location, const BaseLookup& refBase,
                                               int depth) const
{
    auto resolved = resolve(location.offset, refBase, depth);
    if (!resolved)
        return std::unexpected(resolved.error());
    if (auto failed = mismatch(location, resolved->end))
        return std::unexpected(std::move(*failed));
    return std::move(resolved->object);
}

std::optional<GitError> Pack::mismatch(const PackIndex::Location& location, std::uint64_t end) const
{
    const auto recorded = m_index.crc(location.position);
    if (!recorded)
        return recorded.error();
    const QByteArrayView bytes = m_data.sliced(qsizetype(location.offset), qsizetype(end - location.offset));
    // zlib's length is 32-bit; entries that long are checked in pieces.
    uLong crc = crc32(0, nullptr, 0);
    for (QByteArrayView rest = bytes; !rest.isEmpty();) {
        const qsizetype piece = std::min<qsizetype>(rest.size(), std::numeric_limits<uInt>::max());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(rest.data()), uInt(piece));
        rest = rest.sliced(piece);
    }
    if (crc == *recorded)
        return std::nullopt;
    return GitError::corrupt(QStringLiteral("the pack entry at its offset is not the one its index records"));
}

std::optional<Pack::Resolved> Pack::cachedBase(std::uint64_t offset, int depth) const
{
    const std::lock_guard guard(m_basesLock);
    const auto found = m_bases.constFind(offset);
    if (found == m_bases.cend() || depth + found->below > maximumDepth)
        return std::nullopt;
    return *found;
}

void Pack::rememberBase(std::uint64_t offset, const Resolved& base) const
{
    const qsizetype size = base.object.content.size();
    if (base.below < 0 || size > basesLimit / 4)
        return;
    const std::lock_guard guard(m_basesLock);
    if (m_bases.contains(offset))
        return;
    // The oldest go first.
    while (m_basesSize + size > basesLimit && !m_basesOrder.empty()) {
        const auto oldest = m_bases.find(m_basesOrder.front());
        m_basesOrder.pop_front();
        m_basesSize -= oldest->object.content.size();
        m_bases.erase(oldest);
    }
    m_bases.insert(offset, base);
    m_basesOrder.push_back(offset);
    m_basesSize += size;
}

std::expected<Pack::Resolved, GitError> Pack::deltaBase(std::uint64_t offset, const BaseLookup& refBase,
                                                        int depth) const
{
    if (auto cached = cachedBase(offset, depth))
        return std::move(*cached);
    auto read = resolve(offset, refBase, depth);
    if (read)
        rememberBase(offset, *read);
    return read;
}

std::expected<Pack::Resolved, GitError> Pack::applyDelta(QByteArrayView delta, const Resolved& base)
{
    auto content = GitDelta::apply(delta, base.object.content);
    if (!content)
        return std::unexpected(content.error());
    return Resolved{GitObject{base.object.kind, std::move(*content)}, base.below < 0 ? -1 : base.below + 1, 0};
}

GitError Pack::damageAt(std::uint64_t offset, const GitError& error) const
{
    const auto id = m_index.idAt(offset, std::uint64_t(m_data.size()));
    return id ? error.about(*id) : error;
}

std::expected<Pack::Resolved, GitError> Pack::resolve(std::uint64_t offset, const BaseLookup& refBase, int depth) const
{
    // A chain too deep is the object's asked for, not any one entry's.
    if (depth > maximumDepth)
        return std::unexpected(packCorrupt("delta chain too deep"));
    const auto damaged = [&](const GitError& error) { return std::unexpected(damageAt(offset, error)); };
    // A base's errors pass through as they are; a delta that does not apply
    // to its base is this entry's damage.
    const auto applied = [&](const LooseObject::Inflated& delta, std::uint64_t start,
                             const Resolved& base) -> std::expected<Resolved, GitError> {
        auto result = applyDelta(delta.bytes, base);
        if (!result)
            return damaged(result.error());
        result->end = start + std::uint64_t(delta.read);
        return result;
    };

    // Header: type and the low four size bits, then seven size bits per byte.
    std::uint64_t at = offset;
    auto byte = readByte(at++);
    if (!byte)
        return damaged(byte.error());
    const int type = (*byte >> 4) & 7;
    std::uint64_t size = *byte & 0x0f;
    for (int shift = 4; *byte & 0x80; shift += 7) {
        byte = readByte(at++);
        if (!byte)
            return damaged(byte.error());
        size |= std::uint64_t(*byte & 0x7f) << shift;
        if (shift == 53 && (*byte & 0x80))
            return damaged(packCorrupt("pack entry size"));
    }
    const std::uint64_t packSize = std::uint64_t(m_data.size());
    const auto inflateFrom = [&](std::uint64_t start) {
        return LooseObject::inflateCounting(m_data.sliced(qsizetype(start)), std::int64_t(size));
    };

    switch (type) {
    case commitType:
    case treeType:
    case blobType:
    case tagType: {
        if (at >= packSize)
            return damaged(packCorrupt("pack entry cut short"));
        auto content = inflateFrom(at);
        if (!content)
            return damaged(content.error());
        static constexpr GitObjectKind kinds[] = {GitObjectKind::commit, GitObjectKind::tree, GitObjectKind::blob,
                                                  GitObjectKind::tag};
        return Resolved{GitObject{kinds[type - 1], std::move(content->bytes)}, 0, at + std::uint64_t(content->read)};
    }
    case refDelta: {
        if (at + ObjectID::size >= packSize)
            return damaged(packCorrupt("ref delta"));
        const auto baseID = ObjectID::fromRaw(m_data.sliced(qsizetype(at), ObjectID::size));
        if (!baseID)
            return damaged(packCorrupt("ref delta"));
        const auto delta = inflateFrom(at + ObjectID::size);
        if (!delta)
            return damaged(delta.error());
        // A base in this pack is read and remembered like an offset delta's;
        // one stored elsewhere is looked up where it is.
        const auto baseAt = find(*baseID);
        if (!baseAt)
            return std::unexpected(baseAt.error());
        if (*baseAt) {
            const auto base = deltaBase((*baseAt)->offset, refBase, depth + 1);
            if (!base)
                return std::unexpected(base.error());
            // The base is found by its id too, so its entry is checked as
            // the one asked for is.
            if (auto failed = mismatch(**baseAt, base->end))
                return std::unexpected(failed->about(*baseID));
            return applied(*delta, at + ObjectID::size, *base);
        }
        auto base = refBase(*baseID, depth + 1);
        if (!base)
            return std::unexpected(base.error());
        return applied(*delta, at + ObjectID::size, Resolved{std::move(*base), -1, 0});
    }
    case ofsDelta: {
        // Big-endian seven-bit groups where every continuation adds one, so no
        // distance has two encodings.
        byte = readByte(at++);
        if (!byte)
            return damaged(byte.error());
        std::uint64_t distance = *byte & 0x7f;
        for (int count = 1; *byte & 0x80; ++count) {
            if (count == 9)
                return damaged(packCorrupt("delta base distance"));
            byte = readByte(at++);
            if (!byte)
                return damaged(byte.error());
            distance = ((distance + 1) << 7) | (*byte & 0x7f);
        }
        if (distance == 0 || distance > offset || offset - distance < firstEntry)
            return damaged(packCorrupt("delta base out of range"));
        if (at >= packSize)
            return damaged(packCorrupt("pack entry cut short"));
        const auto delta = inflateFrom(at);
        if (!delta)
            return damaged(delta.error());
        const auto base = deltaBase(offset - distance, refBase, depth + 1);
        if (!base)
            return std::unexpected(base.error());
        return applied(*delta, at, *base);
    }
    default:
        return damaged(GitError::corrupt(QStringLiteral("pack entry of type ") + QString::number(type)));
    }
}
