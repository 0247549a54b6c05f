#include "git/pack_index.h"

#include <cstring>

namespace {

constexpr std::uint64_t fanOutAt = 8;
constexpr std::uint64_t idsAt = 1032;
// Header, fan-out, the three per-object tables and the two trailing checksums;
// the 64-bit table is checked read by read.
constexpr std::uint64_t fixedSize = 1072;
constexpr std::uint64_t perObjectSize = 28;

GitError pastTheEnd()
{
    return GitError::corrupt(QStringLiteral("read past the end of a pack index"));
}

} // namespace

std::expected<PackIndex, GitError> PackIndex::create(QByteArrayView bytes, const QString& name)
{
    static constexpr char magic[] = {'\xff', 't', 'O', 'c'};
    const PackIndex unchecked(bytes, 0);
    const auto cutShort = [&] {
        return std::unexpected(GitError::corrupt(QStringLiteral("pack index ") + name + QStringLiteral(" is cut short")));
    };
    if (bytes.size() < 8)
        return cutShort();
    if (std::memcmp(bytes.data(), magic, 4) != 0 || *unchecked.readUInt32(4) != 2)
        return std::unexpected(GitError::corrupt(QStringLiteral("unsupported pack index ") + name));
    if (std::uint64_t(bytes.size()) < idsAt)
        return cutShort();
    const std::uint32_t count = *unchecked.readUInt32(fanOutAt + 255 * 4);
    if (std::uint64_t(bytes.size()) < perObjectSize * count + fixedSize)
        return cutShort();
    return PackIndex(bytes, count);
}

std::expected<std::uint32_t, GitError> PackIndex::readUInt32(std::uint64_t at) const
{
    if (at + 4 > std::uint64_t(m_bytes.size()))
        return std::unexpected(pastTheEnd());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_bytes.data()) + at;
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::expected<int, GitError> PackIndex::compare(const ObjectID& id, std::uint32_t position) const
{
    const std::uint64_t at = idsAt + std::uint64_t(ObjectID::size) * position;
    if (at + ObjectID::size > std::uint64_t(m_bytes.size()))
        return std::unexpected(pastTheEnd());
    // memcmp compares as unsigned bytes, which is the index's order.
    return std::memcmp(id.bytes().data(), m_bytes.data() + at, ObjectID::size);
}

std::expected<std::uint64_t, GitError> PackIndex::offset(std::uint32_t position, std::uint64_t packSize) const
{
    const auto small = readUInt32(idsAt + 24ull * m_count + 4ull * position);
    if (!small)
        return std::unexpected(small.error());
    std::uint64_t value = *small;
    if (value & 0x80000000u) {
        const std::uint64_t at = idsAt + 28ull * m_count + 8ull * (value & 0x7fffffffu);
        const auto high = readUInt32(at);
        if (!high)
            return std::unexpected(high.error());
        const auto low = readUInt32(at + 4);
        if (!low)
            return std::unexpected(low.error());
        value = std::uint64_t(*high) << 32 | *low;
    }
    if (value < 12 || value >= packSize)
        return std::unexpected(GitError::corrupt(QStringLiteral("pack offset out of range")));
    return value;
}

std::optional<ObjectID> PackIndex::idAt(std::uint64_t offset, std::uint64_t packSize) const
{
    for (std::uint32_t position = 0; position < m_count; ++position) {
        const auto at = this->offset(position, packSize);
        if (at && *at == offset)
            return ObjectID::fromRaw(m_bytes.sliced(qsizetype(idsAt + ObjectID::size * position), ObjectID::size));
    }
    return std::nullopt;
}

std::expected<std::uint32_t, GitError> PackIndex::crc(std::uint32_t position) const
{
    return readUInt32(idsAt + 20ull * m_count + 4ull * position);
}

std::expected<std::optional<PackIndex::Location>, GitError> PackIndex::find(const ObjectID& id,
                                                                           std::uint64_t packSize) const
{
    const std::uint8_t first = id.bytes()[0];
    std::uint32_t lower = 0;
    if (first > 0) {
        const auto below = readUInt32(fanOutAt + 4ull * (first - 1));
        if (!below)
            return std::unexpected(below.error());
        lower = *below;
    }
    const auto top = readUInt32(fanOutAt + 4ull * first);
    if (!top)
        return std::unexpected(top.error());
    std::uint32_t upper = *top;
    if (upper < lower || upper > m_count)
        return std::unexpected(GitError::corrupt(QStringLiteral("pack index fan-out")));
    while (lower < upper) {
        const std::uint32_t middle = lower + (upper - lower) / 2;
        const auto order = compare(id, middle);
        if (!order)
            return std::unexpected(order.error());
        if (*order == 0) {
            const auto found = offset(middle, packSize);
            if (!found)
                return std::unexpected(found.error());
            return Location{middle, *found};
        }
        if (*order < 0)
            upper = middle;
        else
            lower = middle + 1;
    }
    return std::nullopt;
}
