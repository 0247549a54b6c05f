#include "git/working_tree_scanner.h"

#include "git/git_repository.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <map>

#include <unistd.h>

WorkingTreeScanner::WorkingTreeScanner(const QString& root) : m_root(QDir::cleanPath(root)) {}

QStringList WorkingTreeScanner::hexParts(QByteArrayView digest)
{
    QStringList parts;
    parts.reserve(digest.size());
    for (const char byte : digest)
        parts << QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
    return parts;
}

WorkingTreeScanner::ChosenBase WorkingTreeScanner::chooseBase(const CodeBase& base, const std::optional<ObjectID>& head,
                                                              const GitRepository& repository)
{
    const ChosenBase fallback = head ? ChosenBase{head, QStringLiteral("last commit \u00b7 ") + head->shortHex()}
                                     : ChosenBase{std::nullopt, QStringLiteral("no commits yet")};
    if (std::holds_alternative<CodeBase::BranchPoint>(base.value)) {
        if (!head)
            return fallback;
        const std::optional<QString> name = repository.defaultBranch();
        if (!name)
            return fallback;
        std::optional<ObjectID> tip = repository.resolve(QStringLiteral("refs/remotes/origin/") + *name);
        if (!tip)
            tip = repository.resolve(QStringLiteral("refs/heads/") + *name);
        if (!tip)
            return fallback;
        const std::optional<ObjectID> merged = repository.mergeBase(*head, *tip);
        if (!merged)
            return fallback;
        return {merged, QStringLiteral("branch left ") + *name + QStringLiteral(" \u00b7 ") + merged->shortHex()};
    }
    if (const auto* id = std::get_if<ObjectID>(&base.value)) {
        if (!repository.commitTree(*id))
            return fallback;
        return {*id, QStringLiteral("commit ") + id->shortHex()};
    }
    return fallback;
}

std::expected<WorkingTreeScanner::BaseFiles, GitError> WorkingTreeScanner::baseFiles(const ObjectID& commit,
                                                                                     const GitRepository& repository)
{
    const auto header = repository.commitTree(commit);
    if (!header)
        return std::unexpected(header.error());
    auto files = repository.treeFiles(header->tree, QString());
    if (!files)
        return std::unexpected(files.error());
    QSet<QString> folders = baseFolders(*files);
    return BaseFiles{std::move(*files), std::move(folders)};
}

QSet<QString> WorkingTreeScanner::baseFolders(const QHash<QString, ObjectID>& files)
{
    QSet<QString> folders;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QStringList parts = it.key().split(u'/', Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            parts.removeLast();
        // Longest prefix first: once one is present, its ancestors are too.
        for (qsizetype count = parts.size(); count > 0; --count) {
            const QString folder = parts.first(count).join(u'/');
            if (folders.contains(folder))
                break;
            folders.insert(folder);
        }
    }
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

QList<CodeFile> WorkingTreeScanner::pairRenames(const QList<CodeFile>& entries)
{
    QList<CodeFile> others;
    QList<CodeFile> deleted;
    for (const CodeFile& entry : entries)
        (entry.status == FileStatus::deleted ? deleted : others).append(entry);
    if (deleted.isEmpty())
        return entries;

    const auto renameFrom = [](CodeFile& added, const CodeFile& gone) {
        added.status = FileStatus::renamed;
        added.baseID = gone.baseID;
        added.origin = gone.path;
    };

    for (CodeFile& entry : others) {
        if (entry.status != FileStatus::added || !entry.workID)
            continue;
        const auto same = std::find_if(deleted.begin(), deleted.end(),
                                       [&](const CodeFile& gone) { return gone.baseID == entry.workID; });
        if (same == deleted.end())
            continue;
        renameFrom(entry, *same);
        deleted.erase(same);
    }

    // Per file name: the positions of the added and the deleted candidates.
    std::map<QString, std::pair<QList<qsizetype>, QList<qsizetype>>> byName;
    for (qsizetype i = 0; i < others.size(); ++i)
        if (others[i].status == FileStatus::added)
            byName[others[i].name()].first.append(i);
    for (qsizetype i = 0; i < deleted.size(); ++i)
        byName[deleted[i].name()].second.append(i);
    QList<bool> used(deleted.size(), false);
    for (const auto& [name, candidates] : byName) {
        if (candidates.first.size() != 1 || candidates.second.size() != 1)
            continue;
        renameFrom(others[candidates.first.front()], deleted[candidates.second.front()]);
        used[candidates.second.front()] = true;
    }

    for (qsizetype i = 0; i < deleted.size(); ++i)
        if (!used[i])
            others.append(deleted[i]);
    return others;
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
        const QFileInfo info(file);
        if (!info.exists() || info.size() != lfs->size)
            continue;
        const Stamp stamp{info.lastModified(), lfs->size};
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

namespace {

bool isSkippedName(const QString& name)
{
    return name == u".git" || name == u".DS_Store";
}

} // namespace

std::expected<TreeScan, GitError> WorkingTreeScanner::scan(const CodeBase& base)
{
    auto opened = GitRepository::open(m_root);
    if (!opened)
        return std::unexpected(opened.error());
    const GitRepository& repository = **opened;
    TreeScan result;
    result.branch = repository.currentBranch();
    const std::optional<ObjectID> head = repository.resolve(QStringLiteral("HEAD"));
    const ChosenBase chosen = chooseBase(base, head, repository);
    result.baseCommit = chosen.commit;
    result.baseLabel = chosen.label;

    BaseFiles files;
    if (chosen.commit) {
        std::optional<BaseFiles> cached;
        {
            std::lock_guard guard(m_lock);
            if (m_baseFiles && m_baseFiles->first == *chosen.commit)
                cached = m_baseFiles->second;
        }
        if (!cached) {
            auto read = baseFiles(*chosen.commit, repository);
            if (!read)
                return std::unexpected(read.error());
            cached = *read;
            std::lock_guard guard(m_lock);
            m_baseFiles = std::pair{*chosen.commit, *read};
        }
        files = std::move(*cached);
    }

    std::vector<GitIgnore::Rule> rules = GitIgnore::parseRules(u"**/.claude/settings.local.json", {});
    for (const auto& text :
         {GitIgnore::globalExcludes(), GitIgnore::readText(repository.commonDir() + QStringLiteral("/info/exclude"))}) {
        if (!text)
            continue;
        auto more = GitIgnore::parseRules(*text, {});
        rules.insert(rules.end(), more.begin(), more.end());
    }
    Walk walked;
    walk(m_root, QString(), std::move(rules), files, walked);

    QList<CodeFile> entries;
    for (auto it = files.files.cbegin(); it != files.files.cend(); ++it) {
        if (const auto found = walked.found.constFind(it.key()); found != walked.found.cend())
            entries.append({it.key(), *found == *it ? FileStatus::unchanged : FileStatus::modified, *it, *found, {}});
        else if (!walked.truncated)
            entries.append({it.key(), FileStatus::deleted, *it, std::nullopt, std::nullopt});
    }
    for (auto it = walked.found.cbegin(); it != walked.found.cend(); ++it) {
        if (files.files.contains(it.key()))
            continue;
        const FileStatus status = walked.ignored.contains(it.key()) ? FileStatus::ignored : FileStatus::added;
        entries.append({it.key(), status, std::nullopt, *it, std::nullopt});
    }
    entries = checkLFS(pairRenames(entries), repository);

    QCollator finder;
    finder.setNumericMode(true);
    finder.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const CodeFile& a, const CodeFile& b) { return finder.compare(a.path, b.path) < 0; });
    result.files = std::move(entries);
    result.truncated = walked.truncated;
    return result;
}

void WorkingTreeScanner::walk(const QString& folder, const QString& relative, std::vector<GitIgnore::Rule> rules,
                              const BaseFiles& base, Walk& into)
{
    if (const auto text = GitIgnore::readText(folder + QStringLiteral("/.gitignore"))) {
        auto more = GitIgnore::parseRules(*text, relative.isEmpty() ? QString() : relative + u'/');
        rules.insert(rules.end(), more.begin(), more.end());
    }
    QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo& entry : entries) {
        if (into.truncated || into.found.size() >= fileLimit) {
            into.truncated = true;
            return;
        }
        const QString name = entry.fileName();
        const QString path = relative.isEmpty() ? name : relative + u'/' + name;
        if (entry.isDir() && !entry.isSymLink()) {
            if (isSkippedName(name) || QFileInfo::exists(entry.filePath() + QStringLiteral("/.git")))
                continue;
            if (GitIgnore::isIgnored(path, name, true, rules) && !base.folders.contains(path))
                continue;
            walk(entry.filePath(), path, rules, base, into);
            continue;
        }
        if (!base.files.contains(path) && (isSkippedName(name) || GitIgnore::isIgnored(path, name, false, rules))) {
            if (!name.startsWith(u'.') || isSkippedName(name))
                continue;
            into.ignored.insert(path);
        }
        const Stamp stamp{entry.lastModified(), entry.isSymLink() ? 0 : entry.size()};
        if (const auto id = blobID(entry.filePath(), path, stamp, entry.isSymLink()))
            into.found.insert(path, *id);
    }
}

std::optional<ObjectID> WorkingTreeScanner::blobID(const QString& file, const QString& path, const Stamp& stamp,
                                                   bool isLink)
{
    {
        std::lock_guard guard(m_lock);
        if (const auto cached = m_hashes.constFind(path); cached != m_hashes.cend() && cached->first == stamp)
            return cached->second;
    }
    QByteArray bytes;
    if (isLink) {
        // The link's own target text, not the file it points to.
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(file).constData(), target, sizeof target);
        if (length < 0)
            return std::nullopt;
        bytes = QByteArray(target, length);
    } else {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            return std::nullopt;
        bytes = source.readAll();
        if (source.error() != QFileDevice::NoError)
            return std::nullopt;
    }
    const ObjectID id = ObjectID::forBlob(bytes);
    std::lock_guard guard(m_lock);
    m_hashes.insert(path, {stamp, id});
    return id;
}
