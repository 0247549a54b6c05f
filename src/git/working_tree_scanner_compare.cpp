#include "git/working_tree_scanner.h"

#include "git/git_repository.h"

#include <sys/stat.h>

// The walk and the comparison of what it finds with the base and the index.

namespace {

// An untracked file larger than this is read only when a deleted file could
// have been moved to it: nothing else needs its content.
constexpr qint64 untrackedReadLimit = 32 << 20;

// Whether a working file's type, or its executable bit where git compares
// it, differs from its base mode.
bool baseModeDiffers(quint32 baseMode, const WorkingTreeWalk::File& file, WorkingTreeScanner::ExecutableBit bit,
                     WorkingTreeScanner::Links links)
{
    const bool baseIsLink = (baseMode & S_IFMT) == S_IFLNK;
    if (baseIsLink && !file.isLink && links == WorkingTreeScanner::Links::files)
        return false;
    if (baseIsLink || file.isLink)
        return baseIsLink != file.isLink;
    return bit == WorkingTreeScanner::ExecutableBit::compared && ((baseMode & S_IXUSR) != 0) != file.stat.isExecutable();
}

// The entry of `path` among the files of the folders a sparse index keeps as
// one entry; null when there are none or it is not one of them.
const GitIndex::Entry* sparseEntry(const WorkingTreeScanner::SparseFiles* sparse, const QString& path)
{
    if (!sparse)
        return nullptr;
    const auto found = sparse->constFind(path);
    return found == sparse->cend() ? nullptr : &*found;
}

} // namespace

WorkingTreeScanner::Walked WorkingTreeScanner::compare(WorkingTreeWalk& walk, const Sources& sources,
                                                       const SparseFiles* sparse)
{
    const BaseFiles& files = sources.base;
    // Where the base is the index's own entries, a file's base entry is its
    // staged one, found without a second look-up.
    const bool baseIsStaged = sources.index && files.files.isSharedWith(sources.index->entries());
    // Files the index and the cache lack are read on the walk's threads, so
    // the walk in order mostly finds them in the cache.
    // A large untracked file waits until the deleted files are known.
    const auto waits = [&](const WorkingTreeWalk::File& file, const GitIndex::Entry* staged) {
        return !file.base && !staged && !file.isLink && file.stat.size > untrackedReadLimit;
    };
    const auto look = [&](const WorkingTreeWalk::File& file) {
        const GitIndex::Entry* staged = baseIsStaged ? file.base : sources.staged(file.path);
        if (waits(file, staged))
            return WorkingTreeWalk::Seen{};
        // Base files whose type or executable bit differs from the base, or
        // that git's status lists by their size alone, are changed whatever
        // their content, unless git does not look at them at all.
        // So is a file in conflict, whatever it holds.
        const bool changedAnyway =
            file.base && !(staged && sources.standsFor(*staged, Presence::present)) &&
            (baseModeDiffers(file.base->mode, file, sources.settings.executableBit, sources.settings.links) ||
             (staged && GitIndex::sizeDiffers(*staged, file.stat)) ||
             (sources.index && sources.index->holdsConflicts() && sources.index->isInConflict(file.path)));
        const WorkingTreeWalk::Seen seen{workID(file, staged, sources).id, changedAnyway};
        // A changed file's base blob is read here, on the walk's threads, for
        // whether it is a Git LFS pointer: checking the changed files
        // afterwards then finds each in the cache.
        if (file.base && seen.id && (*seen.id != file.base->id || changedAnyway))
            pointer(file.base->id, sources.repository);
        return seen;
    };
    Walked walked;
    // At most the walk's limit and every base file deleted: reserved whole,
    // the list never moves, and pages it never fills are never touched.
    walked.entries.reserve(fileLimit + files.files.size());
    walked.base.resize(files.orders);
    walked.staged.resize(sources.index && !baseIsStaged ? sources.index->orders() : 0);
    walked.sparse.resize(sparse ? sparse->size() : 0);
    QList<CodeFile>& entries = walked.entries;
    const auto full = [&] { return entries.size() >= fileLimit; };
    const auto take = [&](WorkingTreeWalk::File&& file) {
        if (!file.base && sources.foldsToTracked(file.path))
            return;
        if (!file.base && !walked.staged.empty())
            if (const GitIndex::Entry* staged = sources.index->find(file.path))
                walked.staged[staged->order] = true;
        if (!file.base)
            if (const GitIndex::Entry* left = sparseEntry(sparse, file.path))
                walked.sparse[left->order] = true;
        if (!file.isSpecial && !file.base && waits(file, sources.staged(file.path))) {
            walked.waiting.emplace_back(entries.size(), file);
            entries.emplaceBack(std::move(file.path), file.ignored ? FileStatus::ignored : FileStatus::added,
                                std::nullopt, std::nullopt);
            return;
        }
        // A pipe or the like has no content to read or id to give.
        const WorkID work = file.isSpecial ? WorkID{}
                            : file.id      ? WorkID{file.id, std::nullopt}
                                           : workID(file, sources.staged(file.path), sources);
        std::optional<ObjectID> id = work.id;
        if (work.askGit) {
            // Unchanged until git says otherwise; an added file stays added.
            walked.filtered.push_back({entries.size(), file.path, {file.stat.modified(), file.stat.size},
                                       *work.askGit, file.changedAnyway, work.lineEndsFrom, work.keepsCR});
            id = file.base ? std::optional(file.base->id) : std::nullopt;
        }
        if (!id && !file.isSpecial && !work.askGit)
            return;
        if (!file.base) {
            entries.emplaceBack(std::move(file.path), file.ignored ? FileStatus::ignored : FileStatus::added,
                                std::nullopt, id);
            return;
        }
        walked.base[file.base->order] = true;
        ++walked.baseCount;
        entries.emplaceBack(std::move(file.path),
                            id == file.base->id && !file.changedAnyway ? FileStatus::unchanged : FileStatus::modified,
                            file.base->id, id);
    };
    walked.truncated = walk.run({files.files, files.folders, sources.index.get()}, look, full, take);
    return walked;
}

void WorkingTreeScanner::addUnwalked(Walked& walked, const Sources& sources, const SparseFiles* sparse)
{
    const BaseFiles& files = sources.base;
    QList<CodeFile>& entries = walked.entries;
    if (walked.baseCount < files.files.size()) {
        for (auto it = files.files.cbegin(); it != files.files.cend(); ++it) {
            if (walked.base[it->order])
                continue;
            QString path(it.key().constData(), it.key().size());
            // A file git does not look at, such as one a sparse checkout
            // leaves out, holds what is staged for it as far as git is
            // concerned.
            const GitIndex::Entry* staged = sources.staged(path);
            if (staged && sources.standsFor(*staged, Presence::absent))
                entries.append({std::move(path), staged->id == it->id ? FileStatus::unchanged : FileStatus::modified,
                                it->id, staged->id, std::nullopt});
            // A folder a sparse index keeps as one entry holds the files of
            // the tree it stages as far as git is concerned.
            else if (const GitIndex::Entry* left = sparseEntry(sparse, path))
                entries.append({std::move(path), left->id == it->id ? FileStatus::unchanged : FileStatus::modified,
                                it->id, left->id, std::nullopt});
            else
                entries.append({std::move(path), FileStatus::deleted, it->id, std::nullopt, std::nullopt});
        }
    }
    // Files new since the base that git does not look at are there as far as
    // git is concerned: those marked in the index, and those of the trees a
    // sparse index stages for the folders it keeps as one entry.
    if (!walked.staged.empty()) {
        for (const QString& path : sources.index->marked()) {
            const GitIndex::Entry& staged = *sources.index->find(path);
            if (!walked.staged[staged.order] && sources.standsFor(staged, Presence::absent) &&
                !files.files.contains(path))
                entries.append({QString(path.constData(), path.size()), FileStatus::added, std::nullopt, staged.id,
                                std::nullopt});
        }
    }
    if (sparse) {
        for (auto it = sparse->cbegin(); it != sparse->cend(); ++it)
            if (!walked.sparse[it->order] && !files.files.contains(it.key()))
                entries.append({it.key(), FileStatus::added, std::nullopt, it->id, std::nullopt});
    }
}
