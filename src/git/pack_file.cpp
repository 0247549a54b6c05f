#include "git/pack_file.h"

#include "git/git_delta.h"
#include "git/loose_object.h"

#include <QFileInfo>

namespace {

constexpr std::uint64_t firstEntry = 12;

enum EntryType : std::uint8_t { commitType = 1, treeType = 2, blobType = 3, tagType = 4, ofsDelta = 6, refDelta = 7 };

GitError corrupt(const char* detail)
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
    return std::unique_ptr<Pack>(new Pack(std::move(indexFile), std::move(packFile), *packBytes, *index));
}

std::expected<std::optional<std::uint64_t>, GitError> Pack::find(const ObjectID& id) const
{
    return m_index.find(id, std::uint64_t(m_data.size()));
}

std::expected<std::uint8_t, GitError> Pack::readByte(std::uint64_t at) const
{
    if (at >= std::uint64_t(m_data.size()))
        return std::unexpected(corrupt("read past the end of a pack"));
    return std::uint8_t(m_data[qsizetype(at)]);
}

std::expected<GitObject, GitError> Pack::entry(std::uint64_t offset, const BaseLookup& refBase, int depth) const
{
    if (depth > maximumDepth)
        return std::unexpected(corrupt("delta chain too deep"));

    // Header: type and the low four size bits, then seven size bits per byte.
    std::uint64_t at = offset;
    auto byte = readByte(at++);
    if (!byte)
        return std::unexpected(byte.error());
    const int type = (*byte >> 4) & 7;
    std::uint64_t size = *byte & 0x0f;
    for (int shift = 4; *byte & 0x80; shift += 7) {
        byte = readByte(at++);
        if (!byte)
            return std::unexpected(byte.error());
        size |= std::uint64_t(*byte & 0x7f) << shift;
        if (shift == 53 && (*byte & 0x80))
            return std::unexpected(corrupt("pack entry size"));
    }
    const std::uint64_t packSize = std::uint64_t(m_data.size());
    const auto inflateFrom = [&](std::uint64_t start) {
        return LooseObject::inflate(m_data.sliced(qsizetype(start)), std::int64_t(size));
    };

    switch (type) {
    case commitType:
    case treeType:
    case blobType:
    case tagType: {
        if (at >= packSize)
            return std::unexpected(corrupt("pack entry cut short"));
        auto content = inflateFrom(at);
        if (!content)
            return std::unexpected(content.error());
        static constexpr GitObjectKind kinds[] = {GitObjectKind::commit, GitObjectKind::tree, GitObjectKind::blob,
                                                  GitObjectKind::tag};
        return GitObject{kinds[type - 1], std::move(*content)};
    }
    case refDelta: {
        if (at + ObjectID::size >= packSize)
            return std::unexpected(corrupt("ref delta"));
        const auto baseID = ObjectID::fromRaw(m_data.sliced(qsizetype(at), ObjectID::size));
        if (!baseID)
            return std::unexpected(corrupt("ref delta"));
        const auto delta = inflateFrom(at + ObjectID::size);
        if (!delta)
            return std::unexpected(delta.error());
        const auto base = refBase(*baseID, depth + 1);
        if (!base)
            return std::unexpected(base.error());
        auto content = GitDelta::apply(*delta, base->content);
        if (!content)
            return std::unexpected(content.error());
        return GitObject{base->kind, std::move(*content)};
    }
    case ofsDelta: {
        // Big-endian seven-bit groups where every continuation adds one, so no
        // distance has two encodings.
        byte = readByte(at++);
        if (!byte)
            return std::unexpected(byte.error());
        std::uint64_t distance = *byte & 0x7f;
        for (int count = 1; *byte & 0x80; ++count) {
            if (count == 9)
                return std::unexpected(corrupt("delta base distance"));
            byte = readByte(at++);
            if (!byte)
                return std::unexpected(byte.error());
            distance = ((distance + 1) << 7) | (*byte & 0x7f);
        }
        if (distance == 0 || distance > offset || offset - distance < firstEntry)
            return std::unexpected(corrupt("delta base out of range"));
        if (at >= packSize)
            return std::unexpected(corrupt("pack entry cut short"));
        const auto delta = inflateFrom(at);
        if (!delta)
            return std::unexpected(delta.error());
        const auto base = entry(offset - distance, refBase, depth + 1);
        if (!base)
            return std::unexpected(base.error());
        auto content = GitDelta::apply(*delta, base->content);
        if (!content)
            return std::unexpected(content.error());
        return GitObject{base->kind, std::move(*content)};
    }
    default:
        return std::unexpected(GitError::corrupt(QStringLiteral("pack entry of type ") + QString::number(type)));
    }
}
