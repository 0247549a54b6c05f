#include "git/git_repository.h"

#include "git/history_rewrites.h"
#include "git/loose_object.h"
#include "git/pack.h"
#include "git/whole_file.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <vector>

#include <fcntl.h>

// The packs of one repository, in the order the folder listing gave them.
struct PackSet {
    std::vector<std::unique_ptr<Pack>> packs;
    // Why the first pack that did not open failed: an object found nowhere
    // may be one it holds.
    std::optional<GitError> damaged;
};

namespace {

// A shard of the object cache is emptied wholesale when an insertion finds
// it this full: bounded memory on long walks without any eviction
// bookkeeping.
constexpr qsizetype cacheShardLimit = 16;

} // namespace

std::expected<GitObject, GitError> GitRepository::object(const ObjectID& id) const
{
    const HistoryRewrites& rewritten = rewrites();
    if (rewritten.isEmpty())
        return object(id, 0);
    // Delta bases are read below this, as they are stored.
    auto found = object(rewritten.replacements.value(id, id), 0);
    if (const auto graft = rewritten.grafts.constFind(id);
        found && found->kind == GitObjectKind::commit && graft != rewritten.grafts.cend())
        found->content = HistoryRewrites::grafted(found->content, *graft);
    return found;
}

const HistoryRewrites& GitRepository::rewrites() const
{
    std::call_once(m_rewritesLoaded,
                   [this] { m_rewrites = std::make_shared<const HistoryRewrites>(HistoryRewrites::of(m_commonDir)); });
    return *m_rewrites;
}

std::expected<GitObject, GitError> GitRepository::object(const ObjectID& id, int depth) const
{
    CacheShard& shard = m_cache[id.bytes()[0] % cacheShards];
    {
        const std::shared_lock guard(shard.lock);
        const auto cached = shard.objects.constFind(id);
        if (cached != shard.objects.cend())
            return *cached;
    }
    // Packs first: most objects of a used repository are packed, and a
    // lookup in a mapped index costs less than trying to open a loose file.
    // A loose copy still serves when the packed one is damaged.
    auto found = packedObject(id, depth);
    if (!found || !*found) {
        auto loose = looseObject(id);
        if (!loose)
            return std::unexpected(loose.error());
        if (*loose)
            found = std::move(loose);
        else if (!found)
            return std::unexpected(found.error());
        // Objects a damaged pack or a gone folder held are missing for that
        // reason.
        else if (const auto& damaged = loadPacks().damaged)
            return std::unexpected(damaged->about(id));
        else if (!m_objectFolders.missing.isEmpty())
            return std::unexpected(GitError::missingAlternate(m_objectFolders.missing.first()));
        else
            return std::unexpected(GitError::missingObject(id));
    }
    const std::lock_guard guard(shard.lock);
    if (shard.objects.size() > cacheShardLimit)
        shard.objects.clear();
    shard.objects.insert(id, **found);
    return std::move(**found);
}

std::expected<std::optional<GitObject>, GitError> GitRepository::looseObject(const ObjectID& id) const
{
    const QString hex = id.hex();
    const QString name = u'/' + hex.first(2) + u'/' + hex.sliced(2);
    for (const QString& folder : m_objectFolders.found) {
        const std::optional<QByteArray> compressed =
            readWholeFile(AT_FDCWD, QFile::encodeName(folder + name), Link::follow);
        if (!compressed)
            continue;
        const auto inflated = LooseObject::inflate(*compressed);
        if (!inflated)
            return std::unexpected(inflated.error().about(id));
        return LooseObject::parse(*inflated, id);
    }
    return std::nullopt;
}

std::expected<std::optional<GitObject>, GitError> GitRepository::packedObject(const ObjectID& id) const
{
    return packedObject(id, 0);
}

std::expected<std::optional<GitObject>, GitError> GitRepository::packedObject(const ObjectID& id, int depth) const
{
    const Pack::BaseLookup refBase = [this](const ObjectID& base, int baseDepth) { return object(base, baseDepth); };
    for (const auto& pack : loadPacks().packs) {
        const auto location = pack->find(id);
        if (!location)
            return std::unexpected(location.error().about(id));
        if (!*location)
            continue;
        auto entry = pack->entry(**location, refBase, depth);
        if (!entry)
            return std::unexpected(entry.error().about(id));
        return std::move(*entry);
    }
    return std::nullopt;
}

const PackSet& GitRepository::loadPacks() const
{
    // Concurrent first lookups share one load; packs added later are not
    // seen by this object.
    std::call_once(m_packsLoaded, [this] {
        auto loaded = std::make_shared<PackSet>();
        for (const QString& objects : m_objectFolders.found) {
            const QDir folder(objects + QStringLiteral("/pack"));
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
                if (!name.endsWith(QLatin1StringView(".idx")))
                    continue;
                const QString stem = folder.filePath(name.chopped(4));
                // A pack that does not open is left out; the others still serve.
                auto pack = Pack::open(stem + QStringLiteral(".idx"), stem + QStringLiteral(".pack"));
                if (pack)
                    loaded->packs.push_back(std::move(*pack));
                else if (!loaded->damaged)
                    loaded->damaged = pack.error();
            }
        }
        m_packs = std::move(loaded);
    });
    return *m_packs;
}
