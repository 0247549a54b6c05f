#pragma once

#include "git/file_stat.h"
#include "git/git_attributes.h"
#include "git/git_ignore.h"
#include "git/git_index.h"
#include "git/object_id.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The files of a working tree that a scan looks at, in walk order: each
// folder's entries by name in plain string order, subfolders where they fall.
// A folder's ".gitignore" rules reach it and its subfolders after all the
// rules it inherits, and so do its ".gitattributes" rules. Folders named
// ".git" or ".DS_Store", folders holding a repository of their own (nested
// repositories, submodules, linked worktrees) and ignored folders that hold no base or
// tracked files are not walked; links are never followed.
//
// On large trees the time goes into the system calls, so the folders are
// listed and their entries' stat data read on several threads as soon as the
// walk is made, while the caller reads what it compares them with (the base
// and the index). Once `run` has those, the threads and the calling one look
// at the listed entries; then the files are handed over in order on the
// calling thread, which decides when to stop.
class WorkingTreeWalk {
public:
    struct File {
        // Relative to the root, components joined by "/".
        QString path;
        // The folder holding it, in the file system's encoding.
        QByteArray folder;
        FileStat stat;
        bool isLink = false;
        // A pipe, socket or device: it holds no content to read (opening a
        // pipe would wait for a writer), and is walked only when tracked.
        bool isSpecial = false;
        // The attributes rules that reach the file, less precedence first;
        // its folder holds them while the walk lasts. Not shared ownership:
        // every folder without rules of its own shares one list, and
        // counting its owners from every thread was a measurable cost.
        const std::vector<GitAttributes::Rule>* attributes = nullptr;
        // Matched by the rules, yet taken because it is a dot-file (local
        // settings, say), to be listed as ignored.
        bool ignored = false;
        // The file's entry in the base (its blob id and mode); null when the
        // base lacks the file.
        const GitIndex::Entry* base = nullptr;
        // What `look` found the file's blob id to be; nothing when it could
        // not tell or the file was not looked at.
        std::optional<ObjectID> id;
        // Whether `look` found the file changed whatever its content.
        bool changedAnyway = false;
    };

    // What `look` tells of a file.
    struct Seen {
        std::optional<ObjectID> id;
        bool changedAnyway = false;
    };

    // What the base commit holds: its files and every folder above them;
    // and the index, when there is one, whose tracked files are never
    // ignored either.
    struct Base {
        const QHash<QString, GitIndex::Entry>& files;
        const QSet<QString>& folders;
        const GitIndex* index = nullptr;
    };

    // The rules the walk starts from, before those of the tree's own files.
    struct Rules {
        std::vector<GitIgnore::Rule> ignore;
        std::vector<GitAttributes::Rule> attributes;
        // How the tree's own ignore files are read.
        GitIgnore::Case letterCase = GitIgnore::Case::sensitive;
        // Whether untracked files are walked at all; where
        // "status.showUntrackedFiles" is "no" the whole tree is taken as
        // ignored, so only folders holding tracked files are walked.
        enum class Untracked { listed, hidden };
        Untracked untracked = Untracked::listed;
    };

    // The names in each folder as a walk read them, kept from one walk to
    // the next: a folder's names change only with its modification time, and
    // reading a large folder's names costs the system far more than looking
    // at that time, so a later walk does not read an unchanged folder again.
    // A folder changed in the two seconds before its names were read is read
    // again the next time, since a change in that time can leave it looking
    // the same.
    class Listings {
    public:
        struct Names;
        using Kept = QHash<QByteArray, std::shared_ptr<const Names>>;

        Kept kept() const;
        void keep(Kept names);

    private:
        mutable std::mutex m_lock;
        Kept m_kept;
    };

    // Starts listing the folder `root` (in the file system's encoding) with
    // the rules it starts from, and returns at once. At most about `ahead`
    // files are listed before `run` takes them, so a huge tree is not listed
    // in full when only its first files are wanted. `listings` holds the
    // names earlier walks read and gets those of this one once it has run.
    WorkingTreeWalk(const QByteArray& root, Rules rules, qsizetype ahead, Listings& listings);
    // Stops the listing threads if `run` never ran; what was listed is freed
    // on another thread.
    ~WorkingTreeWalk();
    WorkingTreeWalk(const WorkingTreeWalk&) = delete;
    WorkingTreeWalk& operator=(const WorkingTreeWalk&) = delete;

    // Once the listing is done: before every entry of every folder `full` is
    // asked; once it answers true the walk ends and `run` returns true (the
    // walk was cut short). Otherwise `take` is handed each file, in order, and
    // `run` returns false. `look` sees each file earlier, on several threads
    // in no particular order, and its answer is kept in the file's `id` and
    // `changedAnyway`; it may see files the walk stops before. Runs once.
    bool run(const Base& base, const std::function<Seen(const File&)>& look, const std::function<bool()>& full,
             const std::function<void(File&&)>& take);

private:
    class Gatherer;
    std::unique_ptr<Gatherer> m_gatherer;
};
