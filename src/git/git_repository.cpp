#include "git/git_repository.h"

#include "git/git_config.h"
#include "git/git_ignore.h"
#include "git/git_text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace {

// The git directory a linked worktree's ".git" file names: its first line
// starting with "gitdir:", relative to the worktree unless absolute.
std::expected<QString, GitError> gitDirFromFile(const QString& workTree, const QString& dotGit)
{
    const std::optional<QString> text = readUtf8File(dotGit);
    if (!text)
        return std::unexpected(GitError::notARepository(workTree));
    const QStringList lines = text->split(u'\n', Qt::SkipEmptyParts);
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [](const QString& line) { return line.startsWith(QLatin1StringView("gitdir:")); });
    if (line == lines.end())
        return std::unexpected(GitError::notARepository(workTree));
    const QString gitDir = resolvedPath(workTree, trimmedOfSpacesAndTabs(QStringView(*line).sliced(7)));
    // Usually inside the main repository's folder; when that is out of reach,
    // the user has to add the main repository instead. One that is not there
    // at all went with its repository, and adding that would not help; one
    // that is there without a HEAD is no git directory.
    struct stat info;
    if (::stat(QFile::encodeName(gitDir).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return std::unexpected(GitError::gitDirGone(gitDir));
    const QString head = gitDir + QStringLiteral("/HEAD");
    const bool headThere = ::stat(QFile::encodeName(head).constData(), &info) == 0;
    if (headThere ? !QFileInfo(head).isReadable() : errno == EACCES)
        return std::unexpected(GitError::worktreeOutsideAccess(gitDir));
    return gitDir;
}

// What git looks for before it takes a folder for a git directory: a HEAD,
// and the common directory a "commondir" names. Read as a fresh repository
// without them, every file would show as added.
std::optional<GitError> missingPartOf(const QString& gitDir, const QString& commonDir)
{
    if (const QString head = gitDir + QStringLiteral("/HEAD"); !QFileInfo(head).isFile())
        return GitError::gitDirIncomplete(head);
    if (!QFileInfo(commonDir).isDir())
        return GitError::gitDirIncomplete(commonDir);
    return std::nullopt;
}

} // namespace

GitRepository::GitRepository(QString gitDir, QString commonDir, QString workTree, ObjectFolders objectFolders)
    : m_gitDir(std::move(gitDir)), m_commonDir(std::move(commonDir)), m_workTree(std::move(workTree)),
      m_objectFolders(std::move(objectFolders))
{}

GitRepository::~GitRepository() = default;

std::expected<std::unique_ptr<GitRepository>, GitError> GitRepository::open(const QString& folder)
{
    const QString workTree = QDir::cleanPath(QDir(folder).absolutePath());
    const QString dotGit = workTree + QStringLiteral("/.git");
    const QFileInfo dotGitInfo(dotGit);
    if (!dotGitInfo.exists())
        return std::unexpected(GitError::notARepository(workTree));

    QString gitDir = dotGit;
    if (!dotGitInfo.isDir()) {
        auto named = gitDirFromFile(workTree, dotGit);
        if (!named)
            return std::unexpected(named.error());
        gitDir = std::move(*named);
    }

    QString commonDir = gitDir;
    if (const std::optional<QString> text = readUtf8File(gitDir + QStringLiteral("/commondir")))
        commonDir = resolvedPath(gitDir, text->trimmed());
    if (auto missing = missingPartOf(gitDir, commonDir))
        return std::unexpected(std::move(*missing));

    // Ids of another length would read as no ids at all: no commits, every
    // file added.
    GitConfig own;
    if (const std::optional<QString> text = GitIgnore::readText(commonDir + QStringLiteral("/config")))
        own.add(*text);
    if (const std::optional<QString> format = own.value(u"extensions.objectFormat"); format && *format != u"sha1")
        return std::unexpected(GitError::unsupportedObjectFormat(*format));

    ObjectFolders objects = ObjectFolders::of(commonDir + QStringLiteral("/objects"), workTree);
    return std::unique_ptr<GitRepository>(
        new GitRepository(std::move(gitDir), std::move(commonDir), workTree, std::move(objects)));
}

size_t qHash(const GitRepository::Worktree& worktree, size_t seed) noexcept
{
    return qHashMulti(seed, worktree.path, worktree.branch.has_value(), worktree.branch.value_or(QString()),
                      worktree.isMain);
}
