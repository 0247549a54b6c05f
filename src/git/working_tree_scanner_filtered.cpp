#include "git/working_tree_scanner.h"

#include "git/git_command.h"
#include "git/git_repository.h"
#include "platform/file_name_bytes.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>

// The files whose ids only git can give, hashed together.

namespace {

// A path as "git hash-object --stdin-paths" reads one line: as it is, or
// C-quoted where a line end or a leading quote would be read otherwise.
QByteArray stdinPath(const QString& path)
{
    QByteArray bytes = FileNameBytes::bytes(path);
    if (!bytes.startsWith('"') && !bytes.contains('\n'))
        return bytes + '\n';
    QByteArray quoted("\"");
    for (const char c : std::as_const(bytes)) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c == '\n' ? QByteArray("\\n") : QByteArray(1, c);
    }
    return quoted + "\"\n";
}

// A filter's program runs once for each file, so the files are shared among
// a few git runs at once, none given fewer than this many.
constexpr std::size_t filesPerRun = 64;
constexpr std::size_t mostRuns = 4;

// The blob ids git stores for the files at `files`, in their order, from
// one "git hash-object --stdin-paths" run per share of them.
std::expected<QList<ObjectID>, GitError> hashedByGit(const QString& root, const QStringList& files)
{
    using namespace std::chrono_literals;
    const std::size_t total = std::size_t(files.size());
    const std::size_t runs = std::clamp<std::size_t>((total + filesPerRun - 1) / filesPerRun, 1, mostRuns);
    const std::size_t share = (total + runs - 1) / runs;
    const auto hash = [&root](const QByteArray& paths, std::size_t count) {
        return GitCommand::run({.arguments = {QStringLiteral("hash-object"), QStringLiteral("--stdin-paths")},
                                .folder = root,
                                .limit = 60s + count * 100ms,
                                .input = paths});
    };
    std::vector<std::future<std::expected<Tools::Output, GitError>>> started;
    for (std::size_t from = 0; from < total; from += share) {
        const std::size_t count = std::min(share, total - from);
        QByteArray paths;
        for (std::size_t i = from; i < from + count; ++i)
            paths += stdinPath(files[qsizetype(i)]);
        try {
            started.push_back(std::async(std::launch::async, hash, paths, count));
        } catch (const std::system_error&) {
            // No thread to spare: this share runs here, when it is waited for.
            started.push_back(std::async(std::launch::deferred, hash, paths, count));
        }
    }
    QList<ObjectID> ids;
    for (auto& run : started) {
        const std::expected<Tools::Output, GitError> ran = run.get();
        if (!ran)
            return std::unexpected(ran.error());
        if (ran->status != 0)
            return std::unexpected(GitError::filterFailed(GitCommand::result(ran).message.value_or(QString())));
        for (const QStringView line : QStringView(ran->stdout).split(u'\n', Qt::SkipEmptyParts)) {
            const std::optional<ObjectID> id = ObjectID::fromHex(line);
            if (!id)
                return std::unexpected(GitError::runFailed(QStringLiteral("git hash-object gave no id.")));
            ids.append(*id);
        }
    }
    if (ids.size() != files.size())
        return std::unexpected(GitError::runFailed(
            QStringLiteral("git hash-object gave %1 ids for %2 files.").arg(ids.size()).arg(files.size())));
    return ids;
}

} // namespace

std::optional<GitError> WorkingTreeScanner::hashFiltered(QList<CodeFile>& entries,
                                                         const std::vector<Filtered>& filtered,
                                                         const GitRepository& repository)
{
    const auto settle = [&](const Filtered& file, const ObjectID& id) {
        remember(file.path, {file.stamp, file.treatment, file.lineEndsFrom, id});
        CodeFile& entry = entries[file.at];
        entry.workID = id;
        if (entry.baseID)
            entry.status = id == *entry.baseID && !file.changedAnyway ? FileStatus::unchanged : FileStatus::modified;
    };
    // What LFS's clean filter would store is the pointer its base holds when
    // the content has the size and SHA-256 that pointer names.
    std::vector<const Filtered*> asked;
    for (const Filtered& file : filtered) {
        const std::optional<ObjectID>& base = entries[file.at].baseID;
        const std::optional<LFSPointer> lfs =
            file.treatment.byGit == u"filter=lfs" && base ? pointer(*base, repository) : std::nullopt;
        if (lfs && lfs->size == file.stamp.size) {
            const std::optional<QString> hex = lfsHash(m_root + u'/' + file.path, file.path, file.stamp);
            if (hex && *hex == lfs->sha256) {
                settle(file, *base);
                continue;
            }
        }
        asked.push_back(&file);
    }
    if (asked.empty())
        return std::nullopt;
    QStringList paths;
    for (const Filtered* file : asked)
        paths << file->path;
    const auto ids = hashedByGit(m_root, paths);
    if (!ids)
        return ids.error();
    // Files whose staged CRs git's status keeps: git's own comparison with
    // the index (a diff looks at the content of a file whose stat data
    // changed) says which still hold what is staged.
    QStringList keptCR;
    for (const Filtered* file : asked)
        if (file->keepsCR)
            keptCR << file->path;
    std::optional<QSet<QString>> differing;
    if (!keptCR.isEmpty()) {
        using namespace std::chrono_literals;
        const auto compared = GitCommand::run(
            {.arguments = QStringList{QStringLiteral("--no-optional-locks"), QStringLiteral("diff"),
                                      QStringLiteral("--no-ext-diff"), QStringLiteral("--name-only"),
                                      QStringLiteral("-z"), QStringLiteral("--")} +
                          keptCR,
             .folder = m_root,
             .limit = 60s,
             .decoding = Tools::RunOptions::Decoding::fileNames});
        if (!compared)
            return compared.error();
        if (compared->status != 0)
            return GitError::filterFailed(GitCommand::result(compared).message.value_or(QString()));
        const QList<QStringView> names = QStringView(compared->stdout).split(u'\0', Qt::SkipEmptyParts);
        differing = QSet<QString>();
        for (const QStringView name : names)
            differing->insert(name.toString());
    }
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const Filtered& file = *asked[i];
        settle(file, file.keepsCR && !differing->contains(file.path) ? *file.lineEndsFrom : (*ids)[qsizetype(i)]);
    }
    return std::nullopt;
}
