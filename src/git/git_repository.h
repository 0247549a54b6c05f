#pragma once

#include "git/git_commit_header.h"
#include "git/git_error.h"
#include "git/git_log_entry.h"
#include "git/git_object.h"
#include "git/git_object_kind.h"
#include "git/git_tree_entry.h"
#include "git/object_folders.h"
#include "git/object_id.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

// The pack files of a repository, found on first need.
struct PackSet;
struct HistoryRewrites;
class PackedRefs;
class CommitGraph;

// A git repository read straight from disk, without running git. Opened per
// use (opening reads a few small files) and safe to use from several
// threads at once: the directories never change, the pack list is loaded
// once, and locks guard the commit-graph and the object cache, nothing else.
// Nothing here writes to the repository.
//
// All paths are absolute and standardized ("." and ".." segments removed,
// symbolic links left as they are), without a trailing "/".
class GitRepository {
public:
    // Opens the repository of a checkout folder (a main working tree or a
    // linked worktree; a subfolder of one is not accepted, nothing is searched
    // upwards). Fails with `notARepository`, `worktreeOutsideAccess` or
    // `gitDirGone`, and with `unsupportedObjectFormat` for a repository whose
    // ids are not SHA-1.
    static std::expected<std::unique_ptr<GitRepository>, GitError> open(const QString& folder);

    GitRepository(const GitRepository&) = delete;
    GitRepository& operator=(const GitRepository&) = delete;
    ~GitRepository();

    // Where HEAD and the per-worktree state live: the working tree's ".git"
    // folder, or the folder a linked worktree's ".git" file names.
    const QString& gitDir() const { return m_gitDir; }
    // Shared by all worktrees: objects, refs, packed-refs, config, worktrees.
    // Equal to `gitDir()` for an ordinary checkout.
    const QString& commonDir() const { return m_commonDir; }
    // The folder the repository was opened for.
    const QString& workTree() const { return m_workTree; }

    // References and remotes

    // A checkout of the repository.
    struct Worktree {
        QString path;
        // The local branch its HEAD names, without "refs/heads/"; absent when
        // HEAD is detached, unreadable or not on a local branch.
        std::optional<QString> branch;
        bool isMain = false;

        friend bool operator==(const Worktree&, const Worktree&) = default;
    };

    // The file's text trimmed of white space; absent when it cannot be read as
    // UTF-8 or is empty after trimming.
    static std::optional<QString> readRefFile(const QString& path);
    // The id "HEAD" or a full reference name ("refs/heads/main") stands for,
    // following up to 7 symbolic hops; absent when it does not resolve (an
    // unborn branch, a missing ref). Fails with `corrupt`, as git does, when
    // HEAD names neither a commit nor a ref under "refs/", when a ref's own
    // file is there but names neither (emptied, say), or when the packed
    // refs it has to look in are damaged.
    std::expected<std::optional<ObjectID>, GitError> resolve(const QString& name) const;
    // The refs of the packed-refs file, opened once per change of the file.
    std::expected<std::shared_ptr<const PackedRefs>, GitError> packedRefs() const;
    // The local branch this checkout's HEAD names, even before its first commit.
    std::optional<QString> currentBranch() const;
    // The local branch the HEAD in a git directory names.
    static std::optional<QString> worktreeBranch(const QString& gitDir);
    // origin's HEAD when it names an existing branch, else the first of main,
    // master, trunk and develop that exists locally or on origin. Fails when
    // the refs looked at are damaged.
    std::expected<std::optional<QString>, GitError> defaultBranch() const;
    // The main working tree first, then the linked worktrees in the order of
    // their administrative folder names; worktrees whose folder is gone are
    // left out.
    QList<Worktree> worktrees() const;
    // The first url of the named remote in the config file.
    std::optional<QString> remoteURL(const QString& remote) const;
    // The repository path of a remote url, host dropped and lower-cased
    // ("owner/name", "group/subgroup/name"), so clones of one repository over
    // https and ssh match; absent for a url without such a path.
    static std::optional<QString> remotePath(const QString& url);

    // Objects

    // The object with this id: from the cache, else the packs, else the loose
    // files (also when the packed copy is damaged), of the own objects folder
    // and of those it borrows from. Where the repository replaces the object
    // its replacement is read, and a grafted commit reads with its grafted
    // parents, as git reads them. Fails with `missingObject` when none
    // holds it, or with `missingAlternate` when a folder it borrows from is
    // gone, and with `corrupt` for damaged data.
    std::expected<GitObject, GitError> object(const ObjectID& id) const;
    // The folders objects are looked up in, read once on opening.
    const ObjectFolders& objectFolders() const { return m_objectFolders; }
    // The loose file of the id; absent when that file cannot be read, an error
    // when it is read but is not a valid object.
    std::expected<std::optional<GitObject>, GitError> looseObject(const ObjectID& id) const;
    // The id from the first pack whose index holds it; absent when none does.
    std::expected<std::optional<GitObject>, GitError> packedObject(const ObjectID& id) const;

    // History

    using TreeEntry = GitTreeEntry;
    using LogEntry = GitLogEntry;

    // The tree and parents of a commit. Errors of reading pass through; another
    // kind of object or a header without a tree is `corrupt`.
    std::expected<GitCommitHeader, GitError> commitTree(const ObjectID& commit) const;
    // A tree's entries in stored order.
    std::expected<QList<TreeEntry>, GitError> treeEntries(const ObjectID& tree) const;
    // Every file under a tree, folders descended and submodules left out:
    // `prefix` + the "/"-joined path -> blob id. Any error ends the whole walk.
    std::expected<QHash<QString, ObjectID>, GitError> treeFiles(const ObjectID& tree, const QString& prefix) const;
    // The content of a blob.
    std::expected<QByteArray, GitError> blob(const ObjectID& blob) const;
    // Up to `limit` commits from `start` along first parents, newest first.
    // Stops quietly at the first commit it cannot read.
    QList<LogEntry> log(const ObjectID& start, int limit) const;
    // The base `git merge-base` prints: of the common ancestors that are not
    // ancestors of another common one, the newest by committer date; one side
    // when it is an ancestor of the other. Absent without common history or
    // after 1,000,000 walk steps. Unreadable commits count as parentless, so
    // this never fails.
    std::optional<ObjectID> mergeBase(const ObjectID& a, const ObjectID& b) const;
    // git's commit-graph of the repository, read on first need and kept for
    // the life of this object; nullptr when there is none or it is damaged
    // (which is logged), or when replacements or grafts change what the
    // commits say, and history is then read from the commits alone.
    const CommitGraph* commitGraph() const;
    // Whether HEAD holds commits the branch (origin's, else the local one)
    // lacks; absent when either does not resolve (damaged refs included) or
    // they share no history.
    std::optional<bool> isAhead(const QString& branch) const;

private:
    GitRepository(QString gitDir, QString commonDir, QString workTree, ObjectFolders objectFolders);

    // Objects

    // Delta bases are read one level deeper than the delta, across packs and
    // REF_DELTA lookups alike, so a chain that loops ends at the depth limit.
    std::expected<GitObject, GitError> object(const ObjectID& id, int depth) const;
    std::expected<std::optional<GitObject>, GitError> packedObject(const ObjectID& id, int depth) const;
    // The packs of the objects folder, loaded on the first call.
    const PackSet& loadPacks() const;
    // The replacements and grafts, read on the first call.
    const HistoryRewrites& rewrites() const;

    const QString m_gitDir;
    const QString m_commonDir;
    const QString m_workTree;
    const ObjectFolders m_objectFolders;

    // Guards `m_graph` only.
    mutable std::mutex m_lock;
    // Absent until the first lookup in packs, then the packs found at that
    // moment for the life of this object: loaded once, read without a lock
    // after. Shared so this header need not see the pack types.
    mutable std::once_flag m_packsLoaded;
    mutable std::shared_ptr<PackSet> m_packs;
    mutable std::once_flag m_rewritesLoaded;
    mutable std::shared_ptr<const HistoryRewrites> m_rewrites;
    // Recently read objects, fully resolved, in shards by the id's first
    // byte. Threads reading many objects at once (a log's commits) insert
    // one each, so with a single lock they would take turns; each shard's
    // lock is alone on its cache line, so they seldom meet.
    struct alignas(64) CacheShard {
        std::shared_mutex lock;
        QHash<ObjectID, GitObject> objects;
    };
    static constexpr std::size_t cacheShards = 16;
    mutable std::array<CacheShard, cacheShards> m_cache;
    // Absent until the first history walk asks for it; guarded by `m_lock`.
    mutable std::optional<std::shared_ptr<const CommitGraph>> m_graph;
};

size_t qHash(const GitRepository::Worktree& worktree, size_t seed = 0) noexcept;
