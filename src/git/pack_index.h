#pragma once

#include "git/git_error.h"
#include "git/object_id.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

// A version-2 pack index read in place: the fan-out table, the sorted ids and
// the 32- and 64-bit offset tables. The bytes are borrowed (usually a mapping)
// and must outlive the index.
class PackIndex {
public:
    // Checks the magic, the version and that the per-object tables fit.
    // `name` is the index file's name, for error texts.
    static std::expected<PackIndex, GitError> create(QByteArrayView bytes, const QString& name);

    // The number of objects (the last fan-out entry).
    std::uint32_t count() const { return m_count; }

    // Where the index keeps an id: its sorted position and its pack offset.
    struct Location {
        std::uint32_t position = 0;
        std::uint64_t offset = 0;
    };
    // The location of the id, or nothing when the index does not hold it.
    // Offsets are checked to lie in [12, packSize).
    std::expected<std::optional<Location>, GitError> find(const ObjectID& id, std::uint64_t packSize) const;

    // The CRC-32 the index records of the packed bytes of the entry at a
    // sorted position, its header and compressed data.
    std::expected<std::uint32_t, GitError> crc(std::uint32_t position) const;

    // The pack offset of the entry at a sorted position.
    std::expected<std::uint64_t, GitError> offset(std::uint32_t position, std::uint64_t packSize) const;

    // The id whose entry starts at `offset`; nothing when none does. Reads
    // the whole offset table: for naming a damaged entry, not for lookups.
    std::optional<ObjectID> idAt(std::uint64_t offset, std::uint64_t packSize) const;

    // Big-endian, bounds-checked.
    std::expected<std::uint32_t, GitError> readUInt32(std::uint64_t at) const;

private:
    PackIndex(QByteArrayView bytes, std::uint32_t count) : m_bytes(bytes), m_count(count) {}

    // The id at a sorted position against `id`: negative, zero or positive.
    std::expected<int, GitError> compare(const ObjectID& id, std::uint32_t position) const;

    QByteArrayView m_bytes;
    std::uint32_t m_count = 0;
};
