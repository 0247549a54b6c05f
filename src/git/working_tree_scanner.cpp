#include "git/working_tree_scanner.h"

#include "git/ancestor_folders.h"

#include "git/git_command.h"
#include "git/git_config.h"
#include "git/git_repository.h"
#include "git/mapped_file.h"
#include "git/piece_workers.h"
#include "git/streamed_blob.h"
#include "git/whole_file.h"
#include "platform/file_name_bytes.h"
#include "platform/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Files up to this size are read whole before they are hashed; larger ones
// are hashed in pieces, and read whole only when a line-end conversion has
// carriage returns to change, as git reads them.
constexpr qint64 wholeReadLimit = 8 << 20;

// What a working file's blob is made of: its content, or, for a link, the
// link's own target text.
enum class BlobSource { content, linkTarget };

// The blob id of a file's content as git would store it, or of a link's own
// target text (the link is not followed); nothing when it cannot be read.
std::optional<ObjectID> readBlobID(const QByteArray& file, qint64 size, BlobSource source,
                                   GitAttributes::Conversion conversion, const std::function<bool()>& stagedHasCR)
{
    if (source == BlobSource::linkTarget) {
        char target[4096];
        const ssize_t length = ::readlinkat(AT_FDCWD, file.constData(), target, sizeof target);
        if (length < 0)
            return std::nullopt;
        return ObjectID::forBlob(QByteArrayView(target, length));
    }
    if (size > wholeReadLimit) {
        const auto streamed = StreamedBlob::of(AT_FDCWD, file, Link::refuse);
        if (streamed && (conversion == GitAttributes::Conversion::none || !streamed->hasCR))
            return streamed->id;
    }
    std::optional<QByteArray> bytes = readWholeFile(AT_FDCWD, file, Link::refuse);
    if (!bytes)
        return std::nullopt;
    return ObjectID::forBlob(GitAttributes::toGit(std::move(*bytes), conversion, stagedHasCR));
}

// What every filter driver's settings say, in one text.
QString filterSettings(const GitConfig& config)
{
    QStringList drivers = config.subsections(u"filter");
    drivers.sort();
    QString text;
    for (const QString& driver : std::as_const(drivers)) {
        for (const QString& key : {u"clean"_s, u"process"_s, u"required"_s}) {
            const QString name = QStringLiteral("filter.") + driver + u'.' + key;
            text += name + u'=' + config.value(name).value_or(QString()) + u'\n';
        }
    }
    return text;
}

// Adds the files under a tree with their modes, folders descended and
// submodules left out; the first error ends the walk. A folder whose tree
// `index` caches as the one there is not read but added to `staged`.
std::optional<GitError> addBaseFiles(const GitRepository& repository, const ObjectID& tree, const QString& prefix,
                                     WorkingTreeScanner::BaseFiles& base, const GitIndex* index = nullptr,
                                     QSet<QString>* staged = nullptr)
{
    const auto entries = repository.treeEntries(tree);
    if (!entries)
        return entries.error();
    for (const GitTreeEntry& entry : *entries) {
        QString path = prefix + entry.name;
        if (entry.mode == u"40000") {
            if (index && index->cachedTree(path) == entry.id)
                staged->insert(std::move(path));
            else if (auto failed = addBaseFiles(repository, entry.id, path + u'/', base, index, staged))
                return failed;
        } else if (entry.mode == u"160000") {
            base.submodules.insert(std::move(path), entry.id);
        } else {
            GitIndex::Entry file;
            file.id = entry.id;
            file.mode = entry.mode.toUInt(nullptr, 8);
            file.order = quint32(base.files.size());
            base.files.insert(std::move(path), file);
        }
    }
    return std::nullopt;
}

// The base's files from the index's entries, where the index stages the
// commit's own trees for the folders in `staged` and `read` holds the rest
// of the commit ("" standing for the whole tree): an entry `read` lacks is
// left out, one it has otherwise takes its blob and mode, and its files the
// index lacks are added. The index's entries are shared, not copied, when
// nothing differs.
WorkingTreeScanner::BaseFiles mergedWithIndex(const GitIndex& index, WorkingTreeScanner::BaseFiles read,
                                              const QSet<QString>& staged)
{
    WorkingTreeScanner::BaseFiles base;
    base.files = index.entries();
    base.keyText = index.keyText();
    base.submodules = std::move(read.submodules);
    // Paths come sorted, so the folder the last one was found in mostly
    // holds the next as well.
    const bool wholeTree = staged.contains(QString());
    QString within;
    const auto isStaged = [&](const QString& path) {
        if (wholeTree || (!within.isEmpty() && path.startsWith(within)))
            return true;
        for (qsizetype cut = path.indexOf(u'/'); cut > 0; cut = path.indexOf(u'/', cut + 1)) {
            if (staged.contains(QString::fromRawData(path.constData(), cut))) {
                within = path.first(cut + 1);
                return true;
            }
        }
        return false;
    };
    bool samePaths = index.submodules().isEmpty();
    // Submodules are not files.
    for (const QString& path : index.submodules()) {
        if (isStaged(path))
            base.submodules.insert(path, index.find(path)->id);
        base.files.remove(path);
    }
    const QList<QString> none;
    for (const QString& path : wholeTree ? none : index.paths()) {
        if (isStaged(path))
            continue;
        const auto found = read.files.constFind(path);
        if (found == read.files.cend()) {
            if (base.files.remove(path))
                samePaths = false;
            continue;
        }
        const GitIndex::Entry& entry = *index.find(path);
        if (entry.id != found->id || entry.mode != found->mode) {
            GitIndex::Entry changed;
            changed.id = found->id;
            changed.mode = found->mode;
            changed.order = entry.order;
            base.files.insert(path, changed);
        }
        read.files.erase(found);
    }
    base.orders = index.orders();
    for (auto it = read.files.cbegin(); it != read.files.cend(); ++it) {
        GitIndex::Entry added = *it;
        added.order = base.orders++;
        base.files.insert(it.key(), added);
        samePaths = false;
    }
    base.folders = samePaths ? index.folders() : WorkingTreeScanner::baseFolders(base.files);
    return base;
}

} // namespace

WorkingTreeScanner::WorkingTreeScanner(const QString& root) : m_root(QDir::cleanPath(root)) {}

QStringList WorkingTreeScanner::hexParts(QByteArrayView digest)
{
    QStringList parts;
    parts.reserve(digest.size());
    for (const char byte : digest)
        parts << QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
    return parts;
}

std::expected<WorkingTreeScanner::ChosenBase, GitError>
WorkingTreeScanner::chooseBase(const CodeBase& base, const std::optional<ObjectID>& head,
                               const GitRepository& repository, MergeBaseMemo* memo)
{
    const ChosenBase fallback = head ? ChosenBase{head, QStringLiteral("last commit \u00b7 ") + head->shortHex()}
                                     : ChosenBase{std::nullopt, QStringLiteral("no commits yet")};
    if (std::holds_alternative<CodeBase::BranchPoint>(base.value)) {
        if (!head)
            return fallback;
        const auto name = repository.defaultBranch();
        if (!name)
            return std::unexpected(name.error());
        if (!*name)
            return fallback;
        auto tip = repository.resolve(QStringLiteral("refs/remotes/origin/") + **name);
        if (tip && !*tip)
            tip = repository.resolve(QStringLiteral("refs/heads/") + **name);
        if (!tip)
            return std::unexpected(tip.error());
        if (!*tip)
            return fallback;
        const std::optional<ObjectID> merged =
            memo ? memo->of(repository, *head, **tip) : repository.mergeBase(*head, **tip);
        if (!merged)
            return fallback;
        return ChosenBase{merged, QStringLiteral("branch left ") + **name + QStringLiteral(" \u00b7 ") +
                                      merged->shortHex()};
    }
    if (const auto* id = std::get_if<ObjectID>(&base.value)) {
        if (!repository.commitTree(*id))
            return fallback;
        return ChosenBase{*id, QStringLiteral("commit ") + id->shortHex()};
    }
    return fallback;
}

std::expected<WorkingTreeScanner::BaseFiles, GitError>
WorkingTreeScanner::baseFiles(const ObjectID& commit, const GitRepository& repository, const GitIndex* index)
{
    const auto header = repository.commitTree(commit);
    if (!header)
        return std::unexpected(header.error());
    BaseFiles base;
    if (index && index->cachesTrees()) {
        // Only the trees of folders where the index stages something else
        // than the commit are read.
        QSet<QString> staged;
        if (index->tree() == header->tree)
            staged.insert(QString());
        else if (auto failed = addBaseFiles(repository, header->tree, QString(), base, index, &staged))
            return std::unexpected(std::move(*failed));
        return mergedWithIndex(*index, std::move(base), staged);
    }
    if (auto failed = addBaseFiles(repository, header->tree, QString(), base))
        return std::unexpected(std::move(*failed));
    base.orders = quint32(base.files.size());
    base.folders = baseFolders(base.files);
    return base;
}

QSet<QString> WorkingTreeScanner::baseFolders(const QHash<QString, GitIndex::Entry>& files)
{
    QSet<QString> folders;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        addAncestorFolders(folders, it.key());
    return folders;
}

std::optional<WorkingTreeScanner::LFSPointer> WorkingTreeScanner::LFSPointer::parse(QByteArrayView data)
{
    // Git LFS keeps its pointers under 1024 bytes.
    if (data.size() > 1023)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(data);
    if (decoder.hasError() || !text.startsWith(QStringLiteral("version https://git-lfs.github.com/spec/")))
        return std::nullopt;

    std::optional<QString> sha256;
    bool sizeValid = false;
    qint64 size = 0;
    // A carriage return before a line feed is kept with the line, so pointers
    // written with CR LF never yield a valid size.
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"oid sha256:")) {
            sha256 = line.mid(11).toString();
        } else if (line.startsWith(u"size ")) {
            const QStringView rest = line.mid(5);
            size = rest.toLongLong(&sizeValid);
            sizeValid = sizeValid && rest.trimmed().size() == rest.size();
        }
    }
    if (!sha256 || !sizeValid)
        return std::nullopt;
    return LFSPointer{*sha256, size};
}

QList<CodeFile> WorkingTreeScanner::pairRenames(QList<CodeFile> entries)
{
    // Positions of the added and the deleted entries, in order, found in one
    // pass over a list that may be long; they pair up by position so that
    // no entry is copied.
    QList<qsizetype> added;
    QList<qsizetype> deleted;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].status == FileStatus::deleted)
            deleted.append(i);
        else if (entries[i].status == FileStatus::added)
            added.append(i);
    }
    if (deleted.isEmpty())
        return entries;
    const qsizetype firstDeleted = deleted.front();

    const auto renameFrom = [&](CodeFile& arrived, qsizetype gone) {
        arrived.status = FileStatus::renamed;
        arrived.baseID = entries[gone].baseID;
        arrived.origin = entries[gone].path;
    };

    for (const qsizetype at : std::as_const(added)) {
        CodeFile& entry = entries[at];
        if (!entry.workID)
            continue;
        const auto same = std::find_if(deleted.begin(), deleted.end(),
                                       [&](qsizetype gone) { return entries[gone].baseID == entry.workID; });
        if (same == deleted.end())
            continue;
        renameFrom(entry, *same);
        deleted.erase(same);
    }

    // Per file name: the positions of the added and the deleted candidates.
    std::map<QString, std::pair<QList<qsizetype>, QList<qsizetype>>> byName;
    for (const qsizetype at : std::as_const(added))
        if (entries[at].status == FileStatus::added)
            byName[entries[at].name()].first.append(at);
    for (const qsizetype gone : deleted)
        byName[entries[gone].name()].second.append(gone);
    QSet<qsizetype> used;
    for (const auto& [name, candidates] : byName) {
        if (candidates.first.size() != 1 || candidates.second.size() != 1)
            continue;
        renameFrom(entries[candidates.first.front()], candidates.second.front());
        used.insert(candidates.second.front());
    }

    // Unused deleted entries move to the end; the rest stay where they are,
    // and those before the first deleted one are not touched.
    QList<CodeFile> unused;
    for (const qsizetype gone : deleted)
        if (!used.contains(gone))
            unused.append(std::move(entries[gone]));
    entries.erase(std::remove_if(entries.begin() + firstDeleted, entries.end(),
                                 [](const CodeFile& entry) { return entry.status == FileStatus::deleted; }),
                  entries.end());
    entries.append(std::move(unused));
    return entries;
}

std::optional<WorkingTreeScanner::LFSPointer> WorkingTreeScanner::pointer(const ObjectID& blob,
                                                                          const GitRepository& repository)
{
    {
        std::lock_guard guard(m_lock);
        if (const auto cached = m_pointers.constFind(blob); cached != m_pointers.cend())
            return *cached;
    }
    std::optional<LFSPointer> found;
    if (const auto content = repository.blob(blob))
        found = LFSPointer::parse(*content);
    std::lock_guard guard(m_lock);
    m_pointers.insert(blob, found);
    return found;
}

QList<CodeFile> WorkingTreeScanner::checkLFS(QList<CodeFile> entries, const GitRepository& repository)
{
    for (CodeFile& entry : entries) {
        if (entry.status != FileStatus::modified || !entry.baseID)
            continue;
        const std::optional<LFSPointer> lfs = pointer(*entry.baseID, repository);
        if (!lfs)
            continue;
        const QString file = m_root + u'/' + entry.path;
        struct stat info;
        if (::stat(FileNameBytes::bytes(file).constData(), &info) != 0 || info.st_size != lfs->size)
            continue;
        const Stamp stamp{FileStat::of(info).modified(), lfs->size};
        if (const auto hex = lfsHash(file, entry.path, stamp); hex && *hex == lfs->sha256)
            entry.status = FileStatus::unchanged;
    }
    return entries;
}

std::optional<QString> WorkingTreeScanner::lfsHash(const QString& file, const QString& path, const Stamp& stamp)
{
    {
        std::lock_guard guard(m_lock);
        if (const auto cached = m_lfsHashes.constFind(path); cached != m_lfsHashes.cend() && cached->first == stamp)
            return cached->second;
    }
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (source.size() > 0) {
        const uchar* bytes = source.map(0, source.size());
        if (!bytes)
            return std::nullopt;
        hash.addData(QByteArrayView(bytes, source.size()));
    }
    const QString hex = hexParts(hash.resultView()).join(QString());
    std::lock_guard guard(m_lock);
    m_lfsHashes.insert(path, {stamp, hex});
    return hex;
}

std::expected<TreeScan, GitError> WorkingTreeScanner::scan(const CodeBase& base)
{
    auto opened = GitRepository::open(m_root);
    if (!opened)
        return std::unexpected(opened.error());
    const GitRepository& repository = **opened;
    const GitConfig config = GitConfig::of(repository);
    {
        const QString filters = filterSettings(config);
        std::lock_guard guard(m_lock);
        if (filters != m_filterSettings) {
            m_hashes.clear();
            m_filterSettings = filters;
        }
    }
    WorkingTreeWalk::Rules rules = walkRules(repository, config);
    const GitIgnore::Case letterCase = rules.letterCase;
    // The tree is listed while the base and the index are read.
    WorkingTreeWalk walk(FileNameBytes::bytes(m_root), std::move(rules), fileLimit, m_listings);
    TreeScan result;
    result.branch = repository.currentBranch();
    // A damaged HEAD or packed-refs is said as such: read as no commit, every
    // file would show as added.
    const auto head = repository.resolve(QStringLiteral("HEAD"));
    if (!head)
        return std::unexpected(head.error());
    const auto chosen = chooseBase(base, *head, repository, &m_mergeBase);
    if (!chosen)
        return std::unexpected(chosen.error());
    result.baseCommit = chosen->commit;
    result.baseLabel = chosen->label;

    const auto staged = readStaged(chosen->commit, repository);
    if (!staged)
        return std::unexpected(staged.error());
    const Sources sources = sourcesOf(repository, *staged, config, letterCase);

    Walked walked = compare(walk, sources, staged->sparse.get());
    // A cut-short walk says nothing of the files it did not reach.
    if (!walked.truncated)
        addUnwalked(walked, sources, staged->sparse.get());
    readWaiting(walked.entries, walked.waiting, sources);
    if (auto failed = hashFiltered(walked.entries, walked.filtered, repository))
        return std::unexpected(std::move(*failed));
    walked.entries.append(changedSubmodules(staged->base, sources.index.get(), config));
    result.files = checkLFS(pairRenames(std::move(walked.entries)), repository);
    sortForBrowsing(result.files);
    result.truncated = walked.truncated;
    return result;
}

WorkingTreeWalk::Rules WorkingTreeScanner::walkRules(const GitRepository& repository, const GitConfig& config) const
{
    // The user's attributes file has less precedence than any of the tree.
    const auto attributes = GitIgnore::globalRules(config.value(u"core.attributesFile"), m_root, u"attributes");
    const GitIgnore::Case letterCase =
        config.flag(u"core.ignoreCase").value_or(false) ? GitIgnore::Case::insensitive : GitIgnore::Case::sensitive;
    WorkingTreeWalk::Rules rules{GitIgnore::parseRules(u"**/.claude/settings.local.json", {}),
                                 attributes ? GitAttributes::parseRules(*attributes, {})
                                            : std::vector<GitAttributes::Rule>{},
                                 letterCase,
                                 config.value(u"status.showUntrackedFiles") == u"no"
                                     ? WorkingTreeWalk::Rules::Untracked::hidden
                                     : WorkingTreeWalk::Rules::Untracked::listed};
    for (const auto& text : {GitIgnore::globalRules(config.value(u"core.excludesFile"), m_root, u"ignore"),
                             GitIgnore::readText(repository.commonDir() + QStringLiteral("/info/exclude"))}) {
        if (!text)
            continue;
        auto more = GitIgnore::parseRules(*text, {}, letterCase);
        rules.ignore.insert(rules.ignore.end(), more.begin(), more.end());
    }
    return rules;
}

std::expected<WorkingTreeScanner::Staged, GitError>
WorkingTreeScanner::readStaged(const std::optional<ObjectID>& commit, const GitRepository& repository)
{
    Staged staged{index(repository), {}, nullptr};
    if (commit) {
        auto read = baseFilesOf(*commit, repository, staged.index.get());
        if (!read)
            return std::unexpected(read.error());
        staged.base = std::move(*read);
    }
    if (staged.index && !staged.index->sparseFolders().isEmpty()) {
        auto read = sparseFiles(staged.index, repository);
        if (!read)
            return std::unexpected(read.error());
        staged.sparse = std::move(*read);
    }
    return staged;
}

WorkingTreeScanner::Sources WorkingTreeScanner::sourcesOf(const GitRepository& repository, const Staged& staged,
                                                          const GitConfig& config, GitIgnore::Case letterCase)
{
    Sources sources{repository, staged.base, staged.index, {}, Settings::of(config)};
    if (const auto text = GitIgnore::readText(repository.commonDir() + QStringLiteral("/info/attributes")))
        sources.attributes = GitAttributes::parseRules(*text, {});
    if (letterCase == GitIgnore::Case::insensitive && sources.index)
        for (const QString& path : sources.index->paths())
            sources.foldedTracked.insert(FileNameBytes::bytes(path).toLower());
    return sources;
}

std::expected<WorkingTreeScanner::BaseFiles, GitError>
WorkingTreeScanner::baseFilesOf(const ObjectID& commit, const GitRepository& repository, const GitIndex* index)
{
    {
        std::lock_guard guard(m_lock);
        if (m_baseFiles && m_baseFiles->first == commit)
            return m_baseFiles->second;
    }
    auto read = baseFiles(commit, repository, index);
    if (!read)
        return std::unexpected(read.error());
    std::lock_guard guard(m_lock);
    m_baseFiles = std::pair{commit, *read};
    return read;
}

void WorkingTreeScanner::sortForBrowsing(QList<CodeFile>& entries)
{
    // Taken out while it sorts, so another scan of the same checkout never
    // waits on it.
    FileBrowserOrder order;
    {
        std::lock_guard guard(m_lock);
        order = std::move(m_order);
    }
    order.sort(entries);
    std::lock_guard guard(m_lock);
    m_order = std::move(order);
}

std::shared_ptr<const GitIndex> WorkingTreeScanner::index(const GitRepository& repository)
{
    QFile file(repository.gitDir() + QStringLiteral("/index"));
    struct stat info;
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &info) != 0)
        return nullptr;
    // The stat data of the file that is read, not of one git may have put in
    // its place since: its time is what the racy-clean rule compares with.
    const FileStat stat = FileStat::of(info);
    {
        std::lock_guard guard(m_lock);
        if (m_index && m_index->first == stat)
            return m_index->second;
    }
    std::shared_ptr<const GitIndex> read;
    const MappedFile mapped(file.handle());
    if (auto parsed = GitIndex::parse(mapped.bytes(), stat.modifiedSeconds, repository.gitDir()))
        read = std::make_shared<const GitIndex>(std::move(*parsed));
    else
        qCWarning(lcGit).noquote() << "Scanning" << m_root << "by reading every file:" << parsed.error().message();
    std::lock_guard guard(m_lock);
    m_index = std::pair{stat, read};
    return read;
}

std::expected<std::shared_ptr<const WorkingTreeScanner::SparseFiles>, GitError>
WorkingTreeScanner::sparseFiles(const std::shared_ptr<const GitIndex>& index, const GitRepository& repository)
{
    {
        std::lock_guard guard(m_lock);
        if (m_sparseFiles && m_sparseFiles->first == index)
            return m_sparseFiles->second;
    }
    BaseFiles left;
    for (auto it = index->sparseFolders().cbegin(); it != index->sparseFolders().cend(); ++it)
        if (auto failed = addBaseFiles(repository, it.value(), it.key() + u'/', left))
            return std::unexpected(std::move(*failed));
    auto read = std::make_shared<const SparseFiles>(std::move(left.files));
    std::lock_guard guard(m_lock);
    m_sparseFiles = std::pair{index, read};
    return read;
}

namespace {

// Which changes of a submodule git leaves out of its status.
enum class SubmoduleIgnore { none, untracked, dirty, all };

// Per submodule path, what "submodule.<name>.ignore" says, from the
// repository's settings over the tree's ".gitmodules".
QHash<QString, SubmoduleIgnore> submoduleIgnores(const QString& root, const GitConfig& config)
{
    GitConfig modules;
    if (const auto text = GitIgnore::readText(root + QStringLiteral("/.gitmodules")))
        modules.add(*text);
    QHash<QString, SubmoduleIgnore> ignores;
    for (const QString& name : modules.subsections(u"submodule")) {
        const QString key = QStringLiteral("submodule.") + name;
        const std::optional<QString> path = modules.value(key + QStringLiteral(".path"));
        const std::optional<QString> ignore =
            config.value(key + QStringLiteral(".ignore")).or_else([&] { return modules.value(key + QStringLiteral(".ignore")); });
        if (!path || !ignore)
            continue;
        const SubmoduleIgnore value = *ignore == u"all"         ? SubmoduleIgnore::all
                                      : *ignore == u"dirty"     ? SubmoduleIgnore::dirty
                                      : *ignore == u"untracked" ? SubmoduleIgnore::untracked
                                                                : SubmoduleIgnore::none;
        ignores.insert(*path, value);
    }
    return ignores;
}

} // namespace

QList<CodeFile> WorkingTreeScanner::changedSubmodules(const BaseFiles& base, const GitIndex* index,
                                                      const GitConfig& config)
{
    // Copied: the keys may lie in the text of an index this scan lets go.
    QSet<QString> paths;
    for (auto it = base.submodules.keyBegin(); it != base.submodules.keyEnd(); ++it)
        paths.insert(QString(it->constData(), it->size()));
    if (index)
        for (const QString& path : index->submodules())
            paths.insert(QString(path.constData(), path.size()));
    if (paths.isEmpty())
        return {};
    const QHash<QString, SubmoduleIgnore> ignores = submoduleIgnores(m_root, config);
    QList<CodeFile> changed;
    for (const QString& path : std::as_const(paths)) {
        const SubmoduleIgnore ignore = ignores.value(path, SubmoduleIgnore::none);
        const QString folder = m_root + u'/' + path;
        const auto recorded = base.submodules.constFind(path);
        const std::optional<ObjectID> baseID =
            recorded == base.submodules.cend() ? std::nullopt : std::optional(*recorded);
        // Where git does not look into the submodule, the commit the index
        // stages stands for it.
        const auto addStaged = [&] {
            const GitIndex::Entry* staged = index ? index->find(path) : nullptr;
            if (staged && std::optional(staged->id) != baseID)
                changed.append({path, baseID ? FileStatus::modified : FileStatus::added, baseID, staged->id,
                                std::nullopt});
        };
        // "all" leaves out the checkout, not a commit that is staged.
        if (ignore == SubmoduleIgnore::all) {
            addStaged();
            continue;
        }
        // One whose folder is gone is deleted; one that is not checked out
        // is as the superproject's index records it.
        struct stat found;
        if (::lstat(FileNameBytes::bytes(folder).constData(), &found) != 0) {
            if (baseID)
                changed.append({path, FileStatus::deleted, baseID, std::nullopt, std::nullopt});
            continue;
        }
        if (::lstat(FileNameBytes::bytes(folder + QStringLiteral("/.git")).constData(), &found) != 0) {
            addStaged();
            continue;
        }
        const auto opened = GitRepository::open(folder);
        if (!opened)
            continue;
        // A submodule whose HEAD cannot be read is not at the recorded commit.
        const std::optional<ObjectID> head = (*opened)->resolve(QStringLiteral("HEAD")).value_or(std::nullopt);
        if (!baseID) {
            changed.append({path, FileStatus::added, std::nullopt, head, std::nullopt});
            continue;
        }
        if (head == baseID && ignore == SubmoduleIgnore::dirty)
            continue;
        if (head == baseID) {
            std::shared_ptr<WorkingTreeScanner> inner;
            {
                std::lock_guard guard(m_lock);
                auto& kept = m_submodules[path];
                if (!kept)
                    kept = std::make_shared<WorkingTreeScanner>(folder);
                inner = kept;
            }
            const auto scanned = inner->scan(CodeBase::lastCommit());
            // Left out with "untracked": the new files, staged or not.
            const bool dirty = scanned && std::ranges::any_of(scanned->files, [&](const CodeFile& file) {
                return file.status != FileStatus::unchanged && file.status != FileStatus::ignored &&
                       (file.status != FileStatus::added || ignore != SubmoduleIgnore::untracked);
            });
            if (!dirty)
                continue;
        }
        changed.append({path, FileStatus::modified, baseID, head, std::nullopt});
    }
    return changed;
}

WorkingTreeScanner::WorkID WorkingTreeScanner::workID(const WorkingTreeWalk::File& file, const GitIndex::Entry* staged,
                                                      const Sources& sources)
{
    if (staged && (sources.standsFor(*staged, Presence::present) || sources.index->isUnchanged(*staged, file.stat)))
        return {staged->id, std::nullopt};
    const Stamp stamp{file.stat.modified(), file.stat.size};
    // A link checked out as a file holds its target as it is.
    const bool holdsLink = file.isLink || (file.base && (file.base->mode & S_IFMT) == S_IFLNK);
    const QStringView name = QStringView(file.path).sliced(file.path.lastIndexOf(u'/') + 1);
    const GitAttributes::Treatment treatment =
        holdsLink ? GitAttributes::Treatment{}
                  : GitAttributes::treatment(file.path, name, *file.attributes, sources.attributes,
                                             sources.settings.undecided);
    const GitIndex::Entry* lineEndsBlob = staged ? staged : file.base;
    const std::optional<ObjectID> lineEndsFrom =
        treatment.conversion == GitAttributes::Conversion::automatic && lineEndsBlob
            ? std::optional(lineEndsBlob->id)
            : std::nullopt;
    // An id worked out under other rules, or against another staged blob,
    // says nothing of this one.
    Hashed made{stamp, treatment, lineEndsFrom, {}};
    if (auto cached = cachedID(file.path, made))
        return {cached, std::nullopt};
    // What a filter, "ident" or an encoding makes of a tracked file only git
    // can say. git never runs a filter on an untracked file (a clean filter
    // may write, as LFS stores the content): one is hashed as it is, for
    // pairing renames only.
    // Without a readable index the base's blob stands in for the staged one.
    const auto stagedHasCR = [&] {
        const auto based = sources.base.files.constFind(file.path);
        if (!staged && based == sources.base.files.cend())
            return false;
        const auto blob = sources.repository.blob(staged ? staged->id : based->id);
        return blob && blob->contains('\r');
    };
    const bool tracked = staged || (!sources.index && file.base);
    if (tracked && !treatment.byGit.isEmpty())
        return {std::nullopt, treatment, lineEndsFrom, staged && lineEndsFrom && stagedHasCR()};
    const QByteArray location = file.folder + '/' + FileNameBytes::bytes(name);
    const std::optional<ObjectID> id =
        readBlobID(location, file.stat.size, file.isLink ? BlobSource::linkTarget : BlobSource::content,
                   treatment.conversion, stagedHasCR);
    if (id) {
        made.id = *id;
        remember(file.path, made);
    }
    return {id, std::nullopt};
}

void WorkingTreeScanner::readWaiting(QList<CodeFile>& entries,
                                     const std::vector<std::pair<qsizetype, WorkingTreeWalk::File>>& waiting,
                                     const Sources& sources)
{
    if (waiting.empty())
        return;
    // The sizes the index records for the deleted files; one it lacks
    // could be any size.
    QSet<quint32> sizes;
    bool anySize = false;
    for (const CodeFile& entry : std::as_const(entries)) {
        if (entry.status != FileStatus::deleted)
            continue;
        if (const GitIndex::Entry* staged = sources.staged(entry.path))
            sizes.insert(staged->size);
        else
            anySize = true;
    }
    for (const auto& [at, file] : waiting)
        if (anySize || sizes.contains(quint32(file.stat.size)))
            entries[at].workID = workID(file, nullptr, sources).id;
}

WorkingTreeScanner::Settings WorkingTreeScanner::Settings::of(const GitConfig& config)
{
    // "core.autocrlf" is "input" or a boolean.
    const std::optional<QString> autoCRLF = config.value(u"core.autocrlf");
    const bool convertsLineEnds =
        autoCRLF && (autoCRLF->compare(u"input", Qt::CaseInsensitive) == 0 || config.flag(u"core.autocrlf") == true);
    const bool sparse = config.flag(u"core.sparseCheckout").value_or(false) &&
                        !config.flag(u"sparse.expectFilesOutsideOfPatterns").value_or(false);
    return {config.flag(u"core.fileMode").value_or(true) ? ExecutableBit::compared : ExecutableBit::ignored,
            config.flag(u"core.symlinks").value_or(true) ? Links::links : Links::files,
            convertsLineEnds ? GitAttributes::Conversion::automatic : GitAttributes::Conversion::none,
            sparse ? SparseCheckout::looksAtPresentFiles : SparseCheckout::off};
}

bool WorkingTreeScanner::Sources::standsFor(const GitIndex::Entry& staged, Presence presence) const
{
    if (staged.assumedUnchanged)
        return true;
    // With a sparse checkout on, git looks at a file left out of it that is
    // there after all (and takes it back into the checkout).
    return staged.skipsWorktree &&
           (presence == Presence::absent || settings.sparseCheckout == SparseCheckout::off);
}

bool WorkingTreeScanner::Sources::foldsToTracked(const QString& path) const
{
    return !foldedTracked.isEmpty() && !index->tracks(path) &&
           foldedTracked.contains(FileNameBytes::bytes(path).toLower());
}

std::optional<ObjectID> WorkingTreeScanner::cachedID(const QString& path, const Hashed& made)
{
    std::lock_guard guard(m_lock);
    if (const auto cached = m_hashes.constFind(path); cached != m_hashes.cend() && cached->stamp == made.stamp &&
                                                      cached->treatment == made.treatment &&
                                                      cached->lineEndsFrom == made.lineEndsFrom)
        return cached->id;
    return std::nullopt;
}

void WorkingTreeScanner::remember(const QString& path, const Hashed& made)
{
    std::lock_guard guard(m_lock);
    m_hashes.insert(path, made);
}
