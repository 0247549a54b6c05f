#include "git/git_repository.h"

#include "git/git_ignore.h"
#include "git/git_text_file.h"
#include "git/packed_refs.h"
#include "git/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>

namespace {

const QString symbolicPrefix = QStringLiteral("ref: ");
const QString localBranchPrefix = QStringLiteral("ref: refs/heads/");
const QString originHeadPrefix = QStringLiteral("ref: refs/remotes/origin/");

// A followed reference may hop at most 7 times; the eighth read ends the chain.
constexpr int hopBudget = 8;

// The file of a reference name under the common directory, or nothing for a
// name that could leave it. Names come from ref files and from forges, so
// they are outside text: no "..", no absolute names, no backslashes or control
// characters, and the standardized path must still lie under the directory.
std::optional<QString> refPath(const QString& commonDir, const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(QStringLiteral("..")))
        return std::nullopt;
    const bool unsafe = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
    });
    if (unsafe)
        return std::nullopt;
    const QString path = QDir::cleanPath(commonDir + u'/' + name);
    if (!path.startsWith(commonDir + u'/'))
        return std::nullopt;
    return path;
}

// The branch a HEAD text names, when it is a local branch.
std::optional<QString> localBranch(const std::optional<QString>& head)
{
    if (!head || !head->startsWith(localBranchPrefix))
        return std::nullopt;
    return head->sliced(localBranchPrefix.size());
}

// The text of a git directory's HEAD; absent when there is none. git does
// not take a folder for a repository when its HEAD holds neither a commit id
// nor "ref: " and a ref under "refs/", so such a HEAD ("ref: HEAD", an
// emptied or overwritten file) is damage, not a branch without commits.
std::expected<std::optional<QString>, GitError> headText(const QString& gitDir)
{
    const std::optional<QByteArray> bytes =
        readWholeFile(AT_FDCWD, QFile::encodeName(gitDir + QStringLiteral("/HEAD")), Link::follow);
    if (!bytes)
        return std::nullopt;
    const QByteArray text = bytes->trimmed();
    if (!text.startsWith("ref: refs/") && !ObjectID::fromHex(QByteArrayView(text)))
        return std::unexpected(GitError::corrupt(QStringLiteral("HEAD names neither a commit nor a branch")));
    return QString::fromUtf8(text);
}

GitError damagedRef(const QString& name)
{
    return GitError::corrupt(name + QStringLiteral(" holds neither a commit id nor a ref"));
}

} // namespace

std::optional<QString> GitRepository::readRefFile(const QString& path)
{
    const std::optional<QString> text = readUtf8File(path);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::expected<std::optional<ObjectID>, GitError> GitRepository::resolve(const QString& name) const
{
    QString current = name;
    for (int budget = hopBudget; budget > 0; --budget) {
        std::optional<QString> text;
        if (current == QStringLiteral("HEAD")) {
            // Each worktree has a HEAD of its own.
            const auto head = headText(m_gitDir);
            if (!head)
                return std::unexpected(head.error());
            text = *head;
        } else {
            const std::optional<QString> path = refPath(m_commonDir, current);
            if (!path)
                return std::nullopt;
            text = readRefFile(*path);
            // A file that is there yet names nothing (emptied by a crash,
            // say) is damage, not a reason to take the older packed value.
            if (!text && QFileInfo(*path).isFile())
                return std::unexpected(damagedRef(current));
            if (!text) {
                const auto packed = packedRefs();
                if (!packed)
                    return std::unexpected(packed.error());
                // Packed refs hold ids only, never symbolic refs.
                const auto ref = (*packed)->find(current.toUtf8());
                if (!ref)
                    return std::unexpected(ref.error());
                return *ref ? std::optional((*ref)->id) : std::nullopt;
            }
        }
        if (!text)
            return std::nullopt;
        if (!text->startsWith(symbolicPrefix)) {
            const std::optional<ObjectID> id = ObjectID::fromHex(QStringView(*text));
            if (!id)
                return std::unexpected(damagedRef(current));
            return id;
        }
        current = text->sliced(symbolicPrefix.size());
    }
    return std::nullopt;
}

std::expected<std::shared_ptr<const PackedRefs>, GitError> GitRepository::packedRefs() const
{
    return PackedRefs::of(m_commonDir + QStringLiteral("/packed-refs"));
}

std::optional<QString> GitRepository::currentBranch() const
{
    return worktreeBranch(m_gitDir);
}

std::optional<QString> GitRepository::worktreeBranch(const QString& gitDir)
{
    return localBranch(readRefFile(gitDir + QStringLiteral("/HEAD")));
}

std::expected<std::optional<QString>, GitError> GitRepository::defaultBranch() const
{
    const auto exists = [this](const QString& branch) -> std::expected<bool, GitError> {
        for (const char* prefix : {"refs/heads/", "refs/remotes/origin/"}) {
            const auto tip = resolve(QLatin1StringView(prefix) + branch);
            if (!tip)
                return std::unexpected(tip.error());
            if (*tip)
                return true;
        }
        return false;
    };
    QStringList candidates;
    const std::optional<QString> originHead = readRefFile(m_commonDir + QStringLiteral("/refs/remotes/origin/HEAD"));
    if (originHead && originHead->startsWith(originHeadPrefix))
        candidates.append(originHead->sliced(originHeadPrefix.size()));
    candidates << QStringLiteral("main") << QStringLiteral("master") << QStringLiteral("trunk")
               << QStringLiteral("develop");
    for (const QString& branch : candidates) {
        const auto found = exists(branch);
        if (!found)
            return std::unexpected(found.error());
        if (*found)
            return branch;
    }
    return std::nullopt;
}

QList<GitRepository::Worktree> GitRepository::worktrees() const
{
    const QFileInfo common(m_commonDir);
    const QString mainFolder = common.fileName() == QStringLiteral(".git") ? common.path() : m_workTree;
    QList<Worktree> list{{.path = mainFolder, .branch = worktreeBranch(m_commonDir), .isMain = true}};

    const QString admin = m_commonDir + QStringLiteral("/worktrees");
    QStringList names = QDir(admin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        const QString entry = admin + u'/' + name;
        const std::optional<QString> dotGit = readRefFile(entry + QStringLiteral("/gitdir"));
        if (!dotGit)
            continue;
        // Absolute as a rule; a relative one is relative to the entry, as git writes it.
        const QString folder = QFileInfo(resolvedPath(entry, *dotGit)).path();
        // A worktree deleted without pruning leaves its entry behind.
        if (!QFileInfo::exists(folder))
            continue;
        list.append({.path = folder, .branch = worktreeBranch(entry), .isMain = false});
    }
    return list;
}

std::optional<QString> GitRepository::remoteURL(const QString& remote) const
{
    const std::optional<QString> text = GitIgnore::readText(m_commonDir + QStringLiteral("/config"));
    if (!text)
        return std::nullopt;
    const QString header = QStringLiteral("[remote \"") + remote + QStringLiteral("\"]");
    bool inSection = false;
    for (const QStringView rawLine : QStringView(*text).split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = trimmedOfSpacesAndTabs(rawLine);
        if (line.startsWith(u'[')) {
            inSection = line == header;
            continue;
        }
        if (!inSection || !line.startsWith(QStringLiteral("url")))
            continue;
        // "url = value": split once at the first "="; a line with nothing after it is no url.
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && equals < line.size() - 1)
            return trimmedOfSpacesAndTabs(QStringView(line).sliced(equals + 1));
    }
    return std::nullopt;
}

std::optional<QString> GitRepository::remotePath(const QString& url)
{
    QString rest = trimmedOfSpacesAndTabs(url);
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme >= 0) {
        rest = rest.sliced(scheme + 3);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash < 0)
            return std::nullopt;
        rest = rest.sliced(slash + 1);
    } else {
        const qsizetype colon = rest.indexOf(u':');
        if (colon < 0)
            return std::nullopt;
        rest = rest.sliced(colon + 1);
    }
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.endsWith(QStringLiteral(".git")))
        rest.chop(4);
    const QStringList pieces = rest.split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces.join(u'/').toLower();
}
