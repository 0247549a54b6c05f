/*
 * Lists the worktrees of the chosen repository and answers questions about them: labels, branches,
 * and whether a folder is on the default branch. The list is read from git by `reloadCheckouts`
 * and kept, so the lookups see it as of the last reload. Folders are compared in the form
 * `cleanFolder` gives them, which is what lets two spellings of one path match.
 */
#include "code/workspace/repository_checkouts.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString labelSeparator = QStringLiteral(" \u2014 ");

QString folderName(const QString& folder)
{
    // Cleaned first because QFileInfo gives an empty name for a path ending in a slash:
    // "/work/app/" yields "app" this way.
    return QFileInfo(RepositoryCheckouts::cleanFolder(folder)).fileName();
}

QString branchOrDetached(const GitRepository::Worktree& worktree)
{
    return worktree.branch.value_or(QStringLiteral("detached"));
}

} // namespace

QString RepositoryCheckouts::cleanFolder(const QString& folder)
{
    // Makes the path absolute and resolves "." and ".." by text alone: "/work/app/../lib/" becomes
    // "/work/lib". Symbolic links are not followed.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

void RepositoryCheckouts::setRepository(const std::optional<QUuid>& id, const std::optional<QString>& folder)
{
    m_repoID = id;
    m_accessing = folder ? std::optional(cleanFolder(*folder)) : std::nullopt;
    if (!m_accessing) {
        // Without a folder the list is emptied, and told only if it held something.
        if (!m_checkouts.isEmpty()) {
            m_checkouts.clear();
            Q_EMIT checkoutsChanged();
        }
        return;
    }
    reloadCheckouts();
}

void RepositoryCheckouts::setRepoID(const std::optional<QUuid>& id)
{
    if (m_repoID == id)
        return;
    m_repoID = id;
    Q_EMIT repositoryChanged();
}

void RepositoryCheckouts::reloadCheckouts()
{
    if (!m_accessing)
        return;
    const auto repository = GitRepository::open(*m_accessing);
    // A repository that does not open leaves the list as it was and tells no one.
    if (!repository)
        return;
    QList<GitRepository::Worktree> worktrees = (*repository)->worktrees();
    if (worktrees == m_checkouts)
        return;
    m_checkouts = std::move(worktrees);
    Q_EMIT checkoutsChanged();
}

std::optional<GitRepository::Worktree> RepositoryCheckouts::listed(const QString& folder) const
{
    const QString path = cleanFolder(folder);
    for (const GitRepository::Worktree& each : m_checkouts) {
        if (cleanFolder(each.path) == path)
            return each;
    }
    return std::nullopt;
}

QString RepositoryCheckouts::checkoutLabel(const QString& folder) const
{
    const auto worktree = listed(folder);
    if (!worktree)
        return folderName(folder);
    return branchOrDetached(*worktree) + labelSeparator +
           (worktree->isMain ? QStringLiteral("main checkout") : folderName(folder));
}

QString RepositoryCheckouts::pickerLabel(const QString& folder) const
{
    const auto worktree = listed(folder);
    if (!worktree)
        return folderName(folder);
    if (worktree->isMain)
        return branchOrDetached(*worktree);
    return branchOrDetached(*worktree) + labelSeparator + folderName(folder);
}

std::optional<QString> RepositoryCheckouts::currentWorktree() const
{
    if (!m_checkout)
        return std::nullopt;
    // Gives the branch, not the folder; absent without a checkout, for one not in the list, and
    // for a detached one.
    const auto worktree = listed(*m_checkout);
    return worktree ? worktree->branch : std::nullopt;
}

std::optional<GitRepository::Worktree> RepositoryCheckouts::worktreeForBranch(const QString& branch) const
{
    for (const GitRepository::Worktree& each : m_checkouts) {
        // A detached worktree has no branch and so matches no name, not even an empty one.
        if (each.branch == branch)
            return each;
    }
    return std::nullopt;
}

QList<GitRepository::Worktree> RepositoryCheckouts::linkedCheckouts() const
{
    QList<GitRepository::Worktree> linked;
    for (const GitRepository::Worktree& each : m_checkouts) {
        if (!each.isMain)
            linked.append(each);
    }
    return linked;
}

std::optional<QString> RepositoryCheckouts::defaultBranch()
{
    if (!m_accessing)
        return std::nullopt;
    // Kept per repository folder, a failed or empty answer included, so git is asked once for each
    // folder.
    if (const auto cached = m_defaultBranches.constFind(*m_accessing); cached != m_defaultBranches.cend())
        return *cached;
    const auto repository = GitRepository::open(*m_accessing);
    const std::optional<QString> branch =
        repository ? (*repository)->defaultBranch().value_or(std::nullopt) : std::nullopt;
    m_defaultBranches.insert(*m_accessing, branch);
    return branch;
}

bool RepositoryCheckouts::isOnDefaultBranch(const QString& folder)
{
    // The folder's own branch is checked first, so an unlisted or detached folder is answered
    // without opening the repository.
    const auto worktree = listed(folder);
    if (!worktree || !worktree->branch)
        return false;
    const auto branch = defaultBranch();
    return branch && *branch == *worktree->branch;
}

#include "moc_repository_checkouts.cpp"
