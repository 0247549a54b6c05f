#pragma once

#include "git/file_stat.h"
#include "git/git_error.h"
#include "git/object_id.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <expected>
#include <optional>

// The staging area git keeps in a checkout's "index" file, read without
// running git: versions 2 to 4, checked against the hash at its end, and a
// split index (the entries of a shared index file, with the changes the
// "index" file records over them). Only what a scan needs is kept: per path,
// the staged blob, its mode and the file's stat data when it was staged,
// whether git looks at the file at all, and the tree the entries make when
// git's cache of trees records it. Other extensions are skipped; one git
// needs and this reader does not know (lower-case first letter) makes the
// whole file unreadable, since the entries may not say everything without it.
class GitIndex {
public:
    // The mode of an entry that stages a submodule.
    static constexpr quint32 submoduleMode = 0160000;

    struct Entry {
        ObjectID id;
        // As stored: 0100644, 0100755, 0120000 or 0160000.
        quint32 mode = 0;
        // As git records it, each value cut to 32 bits.
        quint32 modifiedSeconds = 0;
        quint32 modifiedNanoseconds = 0;
        quint32 changedSeconds = 0;
        quint32 changedNanoseconds = 0;
        quint32 inode = 0;
        quint32 owner = 0;
        quint32 group = 0;
        quint32 size = 0;
        // Where the entry stands among the others, counted from 0; no two
        // share one, so marks per entry fit a plain list.
        quint32 order = 0;
        // Marked by "git update-index --assume-unchanged": git takes the
        // file to hold the staged blob without looking at it.
        bool assumedUnchanged = false;
        // Marked skip-worktree, as a sparse checkout marks the files it
        // leaves out: git does not look at the file either, except that with
        // a sparse checkout on it looks at one that is there after all.
        bool skipsWorktree = false;
    };

    // The index in `data`, whose file was last modified at `written` (whole
    // seconds since 1970); a split index's shared file is read from the
    // folder `gitDir`. Fails with `corrupt` for a file that is cut short,
    // fails its checksum, has another version or an extension git requires,
    // or is split from a shared file that is missing or damaged.
    static std::expected<GitIndex, GitError> parse(QByteArrayView data, qint64 written, const QString& gitDir = {});

    // The staged entry of `path`; nothing when the path is not staged, is in
    // conflict, or was added with intent to add (the index says nothing of
    // its content).
    const Entry* find(const QString& path) const;

    // The staged entries by path, as `find` gives them. The keys lie in
    // `keyText` and are not copied when copied: whoever keeps the entries
    // beyond the index keeps that text too, and copies a key that leaves.
    const QHash<QString, Entry>& entries() const { return m_entries; }
    const QString& keyText() const { return m_keyText; }
    // Every proper ancestor folder of the paths the index tracks.
    const QSet<QString>& folders() const { return m_folders; }
    // Whether git tracks `path`: staged, in conflict or added with intent to
    // add. A tracked file is never ignored, whatever the rules say.
    bool tracks(const QString& path) const { return m_entries.contains(path) || m_unstaged.contains(path); }
    // Whether `path` is in conflict (a merge left more than one stage of it).
    bool isInConflict(const QString& path) const { return m_conflicts.contains(path); }
    bool holdsConflicts() const { return !m_conflicts.isEmpty(); }
    // The staged entries marked skip-worktree or assume-unchanged, whose
    // files git does not look at, by path.
    const QList<QString>& marked() const { return m_marked; }
    // The keys of `entries` in the order the file holds them: byte order of
    // the paths, so the files of a folder come together.
    const QList<QString>& paths() const { return m_paths; }
    // Above every order among the entries: how many the file held.
    quint32 orders() const { return m_orders; }
    // The paths of the entries that stage a submodule.
    const QList<QString>& submodules() const { return m_submodules; }
    // The folders a sparse index keeps as one entry, to the trees it stages
    // for them.
    const QHash<QString, ObjectID>& sparseFolders() const { return m_sparseFolders; }

    // The id of the tree the staged entries under `folder` make ("" for the
    // root), when git's cache of trees holds it, no path is in conflict and
    // no folder is kept as one entry: then the entries under the folder are
    // exactly that tree's files.
    std::optional<ObjectID> cachedTree(const QString& folder) const;
    // Whether the cache of trees holds any tree `cachedTree` gives.
    bool cachesTrees() const { return !m_trees.isEmpty(); }
    // The root's `cachedTree`.
    std::optional<ObjectID> tree() const { return cachedTree(QString()); }

    // Whether the file can be taken to hold the entry's blob without reading
    // it: its type (file or link) and stat data are what git recorded, and
    // the entry was recorded before the index was written, not in the same
    // second (git's "racy clean" rule: a change in that second would leave
    // the stat data as it was).
    bool isUnchanged(const Entry& entry, const FileStat& stat) const;

    // Whether git counts the file as changed without reading it: the entry
    // records a size, and the file has another. Line-end conversion can make
    // such a file's content the same as the staged blob; git's status still
    // lists it until it is staged again.
    static bool sizeDiffers(const Entry& entry, const FileStat& stat)
    {
        return entry.size != 0 && entry.size != quint32(stat.size);
    }

private:

    // Never changed once the keys point into it.
    QString m_keyText;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_folders;
    QHash<QString, ObjectID> m_sparseFolders;
    // Tracked paths without a staged entry: in conflict or intent to add.
    QSet<QString> m_unstaged;
    QSet<QString> m_conflicts;
    QList<QString> m_marked;
    quint32 m_orders = 0;
    QList<QString> m_submodules;
    QHash<QString, ObjectID> m_trees;
    QList<QString> m_paths;
    qint64 m_written = 0;
};
