#pragma once

#include "git/code_base.h"
#include "git/code_file.h"
#include "git/file_browser_order.h"
#include "git/file_stat.h"
#include "git/git_attributes.h"
#include "git/git_error.h"
#include "git/git_ignore.h"
#include "git/git_index.h"
#include "git/merge_base_memo.h"
#include "git/object_id.h"
#include "git/tree_scan.h"
#include "git/working_tree_walk.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class GitConfig;
class GitRepository;

// Lists the files of one working tree with their status against a base commit,
// without running git. A file whose stat data git's index records as it is
// takes the staged blob id without being read; other files are read, turned
// into what git would store (line ends, by the attributes) and hashed. The
// caches live as long as the scanner; one lock guards them and is never held
// while reading files or the repository or hashing.
class WorkingTreeScanner {
public:
    // What a file looked like when its content was last hashed.
    struct Stamp {
        // Nanoseconds since 1970; `noDate` when the system gave none.
        qint64 modified = noDate;
        qint64 size = 0;
        static constexpr qint64 noDate = std::numeric_limits<qint64>::min();
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    // A Git LFS pointer: the real content's SHA-256 text and size.
    struct LFSPointer {
        QString sha256;
        qint64 size = 0;

        // Nothing for blobs that are not a valid pointer text.
        static std::optional<LFSPointer> parse(QByteArrayView data);
    };

    explicit WorkingTreeScanner(const QString& root);

    const QString& root() const { return m_root; }

    // Lists the working tree's files with their status against `base`. Fails
    // only when the repository cannot be opened, its refs are damaged or the
    // base commit or its trees cannot be read. Slow on large trees: run it off the main thread.
    std::expected<TreeScan, GitError> scan(const CodeBase& base);

    // The walk stops once this many files are found.
    static constexpr qsizetype fileLimit = 25000;

    // Each byte of a SHA-256 digest as two lower-case hex digits, in order.
    static QStringList hexParts(QByteArrayView digest);

    // The concrete base commit for `base` and its label. A base that is not
    // there falls back to HEAD; nothing when the repository has no commits.
    // Damaged refs fail.
    struct ChosenBase {
        std::optional<ObjectID> commit;
        QString label;
    };
    // `memo` keeps the merge base of the branch point between calls.
    static std::expected<ChosenBase, GitError> chooseBase(const CodeBase& base, const std::optional<ObjectID>& head,
                                                          const GitRepository& repository,
                                                          MergeBaseMemo* memo = nullptr);

    // The files of a commit (path -> entry: blob id and mode) and every folder
    // above them.
    struct BaseFiles {
        QHash<QString, GitIndex::Entry> files;
        // The text the keys of `files` lie in when they are an index's.
        QString keyText;
        QSet<QString> folders;
        // Above every order among `files`, so a list that long has a mark
        // for each.
        quint32 orders = 0;
        // The submodules' paths, to the commits recorded for them.
        QHash<QString, ObjectID> submodules;
    };
    // When `index` records the commit's tree, its entries are taken instead
    // of reading the trees, and shared with it when it stages no submodule.
    static std::expected<BaseFiles, GitError> baseFiles(const ObjectID& commit, const GitRepository& repository,
                                                        const GitIndex* index = nullptr);
    // Every proper ancestor folder of the files' paths.
    static QSet<QString> baseFolders(const QHash<QString, GitIndex::Entry>& files);

    // Turns a deleted and an added entry into one renamed entry when their
    // content is the same, or when they alone share a file name. The changed
    // entries keep their order; unused deleted entries follow them.
    static QList<CodeFile> pairRenames(QList<CodeFile> entries);

    // Marks modified files stored through Git LFS as unchanged when their
    // working content has the size and SHA-256 their base pointer names.
    QList<CodeFile> checkLFS(QList<CodeFile> entries, const GitRepository& repository);

    // The SHA-256 hex of the file at `file`, cached per relative path while
    // the stamp stays the same; nothing when the file cannot be read.
    std::optional<QString> lfsHash(const QString& file, const QString& path, const Stamp& stamp);

    // The files a sparse index stages in the folders it keeps as one entry.
    using SparseFiles = QHash<QString, GitIndex::Entry>;

    // Whether git compares executable bits ("core.fileMode").
    enum class ExecutableBit { compared, ignored };
    // Whether links are checked out as links, or as plain files holding
    // their target ("core.symlinks" false), whose content is then compared.
    enum class Links { links, files };

private:
    enum class SparseCheckout { off, looksAtPresentFiles };
    enum class Presence { present, absent };

    // What the repository's settings change in how git sees its files.
    struct Settings {
        ExecutableBit executableBit = ExecutableBit::compared;
        Links links = Links::links;
        // The line-end conversion of files the attributes leave undecided.
        GitAttributes::Conversion undecided = GitAttributes::Conversion::none;
        SparseCheckout sparseCheckout = SparseCheckout::off;

        static Settings of(const GitConfig& config);
    };

    // What the blob ids of the working files are worked out from.
    struct Sources {
        const GitRepository& repository;
        const BaseFiles& base;
        // Nothing when the index is missing or cannot be read.
        std::shared_ptr<const GitIndex> index;
        // The repository's own "info/attributes" rules.
        std::vector<GitAttributes::Rule> attributes;
        Settings settings;
        // Where "core.ignoreCase" is on, the staged paths lower-cased: git
        // then takes an untracked file whose path differs from a tracked
        // one's only in letter case for the tracked file.
        QSet<QByteArray> foldedTracked;

        const GitIndex::Entry* staged(const QString& path) const { return index ? index->find(path) : nullptr; }
        // Whether git takes the file of a staged entry to hold the staged
        // blob without looking at it, the file being `presence`.
        bool standsFor(const GitIndex::Entry& staged, Presence presence) const;
        // Whether an untracked file at `path` is a tracked one to git, by
        // `foldedTracked`.
        bool foldsToTracked(const QString& path) const;
    };
    // A walked file whose blob id only git can give: it goes through a filter
    // driver, "ident" or an encoding.
    struct Filtered {
        qsizetype at = 0;
        QString path;
        Stamp stamp;
        GitAttributes::Treatment treatment;
        bool changedAnyway = false;
        // As `WorkID::lineEndsFrom` and `WorkID::keepsCR`.
        std::optional<ObjectID> lineEndsFrom;
        bool keepsCR = false;
    };
    // What comparing the walked files with the base and the index found.
    struct Walked {
        // In walk order.
        QList<CodeFile> entries;
        // Whether the walk stopped at its limit.
        bool truncated = false;
        // A mark for each base file the walk reached (by its order), and how
        // many there are; base files left unmarked are deleted.
        std::vector<bool> base;
        qsizetype baseCount = 0;
        // The same for the staged files the base lacks, and for the files of
        // the folders a sparse index keeps as one entry.
        std::vector<bool> staged;
        std::vector<bool> sparse;
        // The large untracked files taken without an id, with their places
        // in `entries`.
        std::vector<std::pair<qsizetype, WorkingTreeWalk::File>> waiting;
        // The tracked files whose ids only git can give, with their places in
        // `entries`, which list them as unchanged until git is asked.
        std::vector<Filtered> filtered;
    };

    // The index with what the walked files are compared with beside it.
    struct Staged {
        // Nothing when the index is missing or cannot be read.
        std::shared_ptr<const GitIndex> index;
        // The base commit's files; none without a base commit.
        BaseFiles base;
        // The files of the folders a sparse index keeps as one entry; nothing
        // for an index that keeps none so.
        std::shared_ptr<const SparseFiles> sparse;
    };

    // A scan's phases, in order: the rules the walk starts from; the index
    // read with the files of the base commit, kept from the last scan while
    // it stays the base; the rest of what the walked files are compared
    // with; the walk, each file compared with the base and the index as it
    // is found; the files the walk did not reach; the order they are shown
    // in.
    WorkingTreeWalk::Rules walkRules(const GitRepository& repository, const GitConfig& config) const;
    std::expected<Staged, GitError> readStaged(const std::optional<ObjectID>& commit, const GitRepository& repository);
    static Sources sourcesOf(const GitRepository& repository, const Staged& staged, const GitConfig& config,
                             GitIgnore::Case letterCase);
    std::expected<BaseFiles, GitError> baseFilesOf(const ObjectID& commit, const GitRepository& repository,
                                                   const GitIndex* index);
    Walked compare(WorkingTreeWalk& walk, const Sources& sources, const SparseFiles* sparse);
    // Only for a walk that was not cut short.
    static void addUnwalked(Walked& walked, const Sources& sources, const SparseFiles* sparse);
    void sortForBrowsing(QList<CodeFile>& entries);

    // The checkout's index, read again only when its file changed; nothing
    // when there is none or it cannot be read, which is logged once.
    std::shared_ptr<const GitIndex> index(const GitRepository& repository);
    // The blob id of a walked file: from its entry in the index (`staged`,
    // when it has one), the stamp cache, else read and hashed; or, for a
    // tracked file only git can turn into what it stores, its treatment, for
    // `hashFiltered` to ask git.
    struct WorkID {
        std::optional<ObjectID> id;
        std::optional<GitAttributes::Treatment> askGit;
        // The staged blob an automatic line-end conversion looks at, which the
        // id then depends on; and whether its CRs keep git's status from
        // converting the file, which "git hash-object" (reading no index)
        // would convert.
        std::optional<ObjectID> lineEndsFrom;
        bool keepsCR = false;
    };
    WorkID workID(const WorkingTreeWalk::File& file, const GitIndex::Entry* staged, const Sources& sources);
    // Gives the filtered files their ids and statuses in `entries`: a Git
    // LFS file whose content its base pointer names is unchanged, the rest
    // are hashed by one git run. Fails with git's own words where git
    // refuses, as for a required filter that fails.
    std::optional<GitError> hashFiltered(QList<CodeFile>& entries, const std::vector<Filtered>& filtered,
                                         const GitRepository& repository);
    // Gives the large untracked files taken without an id (each with its
    // place in `entries`) their ids where a deleted file could pair with
    // them: one whose size the index records as theirs, or any when the
    // index lacks a deleted file.
    void readWaiting(QList<CodeFile>& entries, const std::vector<std::pair<qsizetype, WorkingTreeWalk::File>>& waiting,
                     const Sources& sources);
    // A blob id worked out for a file, with what it was worked out from.
    struct Hashed {
        Stamp stamp;
        GitAttributes::Treatment treatment;
        std::optional<ObjectID> lineEndsFrom;
        ObjectID id;
    };
    std::optional<ObjectID> cachedID(const QString& path, const Hashed& made);
    void remember(const QString& path, const Hashed& made);
    std::optional<LFSPointer> pointer(const ObjectID& blob, const GitRepository& repository);
    // The files a sparse index stages in the folders it keeps as one entry,
    // read from their trees once per index.
    std::expected<std::shared_ptr<const SparseFiles>, GitError> sparseFiles(const std::shared_ptr<const GitIndex>& index,
                                                                            const GitRepository& repository);
    // The submodules of the base or the index that are changed: at another
    // commit than the base records, or with changes of their own, or gone
    // with their folder; none when nothing stages one.
    // `config` and the tree's ".gitmodules" say which changes of each git
    // leaves out ("submodule.<name>.ignore").
    QList<CodeFile> changedSubmodules(const BaseFiles& base, const GitIndex* index, const GitConfig& config);

    const QString m_root;
    std::mutex m_lock;
    // Per relative path, its last blob id.
    QHash<QString, Hashed> m_hashes;
    // The filter drivers' settings the ids in `m_hashes` were worked out
    // under: a driver's program changes what git stores.
    QString m_filterSettings;
    // The branch point last found.
    MergeBaseMemo m_mergeBase;
    // The last base commit with its files and folders.
    std::optional<std::pair<ObjectID, BaseFiles>> m_baseFiles;
    // Per base blob: its pointer, or nothing when the blob is not one.
    QHash<ObjectID, std::optional<LFSPointer>> m_pointers;
    // Per relative path: the stamp and SHA-256 hex of the content.
    QHash<QString, std::pair<Stamp, QString>> m_lfsHashes;
    // The names of the tree's folders as the last scan read them.
    WorkingTreeWalk::Listings m_listings;
    // The order the last scan sorted its files in.
    FileBrowserOrder m_order;
    // The index last read, or nothing for an index that could not be read,
    // with the stat data of its file then.
    std::optional<std::pair<FileStat, std::shared_ptr<const GitIndex>>> m_index;
    // The files of the sparse folders of the index they were read for.
    std::optional<std::pair<std::shared_ptr<const GitIndex>, std::shared_ptr<const SparseFiles>>> m_sparseFiles;
    // A scanner per submodule path, for whether it holds changes of its own.
    QHash<QString, std::shared_ptr<WorkingTreeScanner>> m_submodules;
};
