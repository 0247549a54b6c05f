#pragma once

#include "git/git_error.h"
#include "git/git_object.h"
#include "git/object_id.h"
#include "git/pack_index.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// One pack of a repository: its index and its data, both mapped read-only for
// the life of the object, with entries rebuilt straight from the mapping.
class Pack {
public:
    // The object a REF_DELTA entry names as its base when this pack does not
    // hold it, looked up wherever it is stored, one level deeper in the chain.
    using BaseLookup = std::function<std::expected<GitObject, GitError>(const ObjectID& base, int depth)>;

    // Delta chains deeper than this fail rather than recurse further.
    static constexpr int maximumDepth = 63;

    static std::expected<std::unique_ptr<Pack>, GitError> open(const QString& indexPath, const QString& packPath);

    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    std::uint32_t count() const { return m_index.count(); }

    // Where the index keeps the id, or nothing when this pack does not hold it.
    std::expected<std::optional<PackIndex::Location>, GitError> find(const ObjectID& id) const;

    // The fully resolved object of the entry at `location`; `depth` is 0 for
    // the object asked for and grows by one per delta base. The entry's bytes
    // must be the ones the index records for it (their CRC-32): a damaged
    // offset table can point at the start of another whole entry, which
    // would read back as another object under this one's id.
    std::expected<GitObject, GitError> entry(const PackIndex::Location& location, const BaseLookup& refBase,
                                             int depth) const;

private:
    // A resolved entry and how many deltas of this pack lie under it before a
    // whole object; -1 when a base stored elsewhere took part.
    struct Resolved {
        GitObject object;
        int below = 0;
        // Where the entry's own bytes end: past its header and compressed
        // data (not its base's).
        std::uint64_t end = 0;
    };

    // Damage when the bytes of the entry at `location`, up to `end`, are not
    // the ones the index records for it.
    std::optional<GitError> mismatch(const PackIndex::Location& location, std::uint64_t end) const;

    // The entry read, with damage found in it said as the object's whose
    // entry it is.
    std::expected<Resolved, GitError> resolve(std::uint64_t offset, const BaseLookup& refBase, int depth) const;
    // The error naming the object whose entry starts at `offset`; unchanged
    // when no entry of the index starts there (a delta's base distance gone
    // wrong), for the entry above to name. Reads the whole offset table, so
    // only where damage was found.
    GitError damageAt(std::uint64_t offset, const GitError& error) const;
    // A remembered base that may stand in at `depth`: only when reading it
    // afresh would stay within the depth limit too, so the cache never turns
    // a chain that is too deep into a success.
    std::optional<Resolved> cachedBase(std::uint64_t offset, int depth) const;
    void rememberBase(std::uint64_t offset, const Resolved& base) const;
    // The base of a delta at `offset` in this pack, remembered or read and
    // then remembered.
    std::expected<Resolved, GitError> deltaBase(std::uint64_t offset, const BaseLookup& refBase, int depth) const;
    // The delta applied to its base; the result lies one delta above it.
    static std::expected<Resolved, GitError> applyDelta(QByteArrayView delta, const Resolved& base);

    Pack(std::unique_ptr<QFile> indexFile, std::unique_ptr<QFile> packFile, QByteArrayView data, PackIndex index)
        : m_indexFile(std::move(indexFile)), m_packFile(std::move(packFile)), m_data(data), m_index(index)
    {}

    std::expected<std::uint8_t, GitError> readByte(std::uint64_t at) const;

    std::unique_ptr<QFile> m_indexFile;
    std::unique_ptr<QFile> m_packFile;
    // The pack's entries: the mapping without the trailing checksum.
    QByteArrayView m_data;
    PackIndex m_index;

    // Recently resolved delta bases by pack offset. Objects read one after
    // another often share the bases of their delta chains, and rebuilding a
    // base means inflating and applying its whole chain again.
    mutable std::mutex m_basesLock;
    mutable QHash<std::uint64_t, Resolved> m_bases;
    // Their offsets, oldest first.
    mutable std::deque<std::uint64_t> m_basesOrder;
    mutable qsizetype m_basesSize = 0;
};
