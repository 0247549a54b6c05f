#include "git/working_tree_scanner.h"

#include "git/git_command.h"
#include "git/git_repository.h"
#include "platform/file_name_bytes.h"

#include <QSet>
#include <QStringList>

#include <chrono>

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
    QByteArray paths;
    for (const Filtered* file : asked)
        paths += stdinPath(file->path);
    using namespace std::chrono_literals;
    const auto ran = GitCommand::run({.arguments = {QStringLiteral("hash-object"), QStringLiteral("--stdin-paths")},
                                      .folder = m_root,
                                      .limit = 60s + asked.size() * 100ms,
                                      .input = paths});
    if (!ran)
        return ran.error();
    if (ran->status != 0)
        return GitError::filterFailed(GitCommand::result(ran).message.value_or(QString()));
    const QList<QStringView> ids = QStringView(ran->stdout).split(u'\n', Qt::SkipEmptyParts);
    if (ids.size() != qsizetype(asked.size()))
        return GitError::runFailed(QStringLiteral("git hash-object gave %1 ids for %2 files.")
                                       .arg(ids.size())
                                       .arg(asked.size()));
    // Files whose staged CRs git's status keeps: git's own comparison with
    // the index (a diff looks at the content of a file whose stat data
    // changed) says which still hold what is staged.
    QStringList keptCR;
    for (const Filtered* file : asked)
        if (file->keepsCR)
            keptCR << file->path;
    std::optional<QSet<QString>> differing;
    if (!keptCR.isEmpty()) {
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
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const std::optional<ObjectID> id = ObjectID::fromHex(ids[i]);
        if (!id)
            return GitError::runFailed(QStringLiteral("git hash-object gave no id for ") + asked[i]->path + u'.');
        const Filtered& file = *asked[i];
        settle(file, file.keepsCR && !differing->contains(file.path) ? *file.lineEndsFrom : *id);
    }
    return std::nullopt;
}
