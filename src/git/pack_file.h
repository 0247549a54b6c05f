#pragma once

#include "git/git_error.h"
#include "git/git_object.h"
#include "git/object_id.h"
#include "git/pack_index.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

// One pack of a repository: its index and its data, both mapped read-only for
// the life of the object, with entries rebuilt straight from the mapping.
class Pack {
public:
    // The object a REF_DELTA entry names as its base, looked up wherever it is
    // stored, one level deeper in the delta chain.
    using BaseLookup = std::function<std::expected<GitObject, GitError>(const ObjectID& base, int depth)>;

    // Delta chains deeper than this fail rather than recurse further.
    static constexpr int maximumDepth = 63;

    static std::expected<std::unique_ptr<Pack>, GitError> open(const QString& indexPath, const QString& packPath);

    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    std::uint32_t count() const { return m_index.count(); }

    // The pack offset of the id, or nothing when this pack does not hold it.
    std::expected<std::optional<std::uint64_t>, GitError> find(const ObjectID& id) const;

    // The fully resolved object of the entry at `offset`; `depth` is 0 for the
    // object asked for and grows by one per delta base.
    std::expected<GitObject, GitError> entry(std::uint64_t offset, const BaseLookup& refBase, int depth) const;

private:
    Pack(std::unique_ptr<QFile> indexFile, std::unique_ptr<QFile> packFile, QByteArrayView data, PackIndex index)
        : m_indexFile(std::move(indexFile)), m_packFile(std::move(packFile)), m_data(data), m_index(index)
    {}

    std::expected<std::uint8_t, GitError> readByte(std::uint64_t at) const;

    std::unique_ptr<QFile> m_indexFile;
    std::unique_ptr<QFile> m_packFile;
    QByteArrayView m_data;
    PackIndex m_index;
};
