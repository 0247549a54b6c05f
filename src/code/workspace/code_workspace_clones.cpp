/*
 * Ties git remotes to the repositories and worktrees on this computer. findCheckout works from the
 * links stored in Defaults and serves localClone and checkoutOnBranch, while the other lookups use
 * the workspace's own m_repoLinks and m_checkouts. locateClone may link a repository before it
 * opens a checkout, and openRepository hands a merged branch's worktree to m_branchWork for
 * clean-up. Remote paths are lower-cased before they are compared, and m_checkouts is reloaded
 * before it is searched.
 */
#include "code/workspace/code_log.h"
#include "code/workspace/code_workspace.h"
#include "git/git_ref_name.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Makes the path absolute and tidies it as text, so "/a/b/../c/" becomes "/a/c". Symbolic links
// are not resolved.
QString standardPath(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The first checkout that `pick` takes, of the stored linked repositories
// whose origin is `remotePath`.
std::optional<QString> findCheckout(const Defaults& defaults, const QString& remotePath,
                                    const std::function<bool(const GitRepository::Worktree&)>& pick)
{
    // Origins are compared in lower case, so "Owner/Repo" finds a clone whose origin reads
    // "owner/repo".
    const QString wanted = remotePath.toLower();
    const QList<CodeRepoLink> links =
        CodeRepoLink::decodeList(defaults.dataValue(DefaultsKeys::codeRepos).value_or(QByteArray()));
    for (const CodeRepoLink& link : links) {
        const auto repository = GitRepository::open(link.path);
        // A link whose folder no longer opens as a repository is skipped, and the search goes on
        // with the next link.
        if (!repository || CloneDiscovery::originPath(**repository) != wanted)
            continue;
        for (const GitRepository::Worktree& worktree : (*repository)->worktrees()) {
            if (pick(worktree))
                return worktree.path;
        }
    }
    return std::nullopt;
}

} // namespace

Project* CodeWorkspace::currentProject(const QList<Project*>& projects)
{
    const std::optional<CodeRepoLink> repo = currentRepo();
    return repo ? projectOf(*repo, projects) : nullptr;
}

Project* CodeWorkspace::projectOf(const CodeRepoLink& link, const QList<Project*>& projects)
{
    const std::optional<QString> origin = m_repoLinks.remotePath(link);
    if (!origin)
        return nullptr;
    // Deleted projects and those without a remote never match; of several with the same remote,
    // the first in the list wins.
    const auto found = std::ranges::find_if(projects, [&](const Project* project) {
        return !project->isDeleted() && project->remote() && project->remote()->fullName().toLower() == *origin;
    });
    return found == projects.cend() ? nullptr : *found;
}

void CodeWorkspace::discoverClones(const QSet<QString>& remotes)
{
    m_cloneDiscovery.discover(remotes, m_repoLinks.links());
}

std::optional<QString> CodeWorkspace::localClone(const Defaults& defaults, const QString& remotePath)
{
    return findCheckout(defaults, remotePath, [](const GitRepository::Worktree& worktree) { return worktree.isMain; });
}

// Any worktree may match, the main one included, and the branch name is compared with its case.
std::optional<QString> CodeWorkspace::checkoutOnBranch(const Defaults& defaults, const QString& remotePath,
                                                       const QString& branch)
{
    return findCheckout(defaults, remotePath,
                        [&](const GitRepository::Worktree& worktree) { return worktree.branch == branch; });
}

void CodeWorkspace::locateClone(const QString& folder)
{
    reloadCheckouts();
    // Reads m_checkouts afresh at each call, so the second call sees what linking added. It
    // returns the path as listed, not as the caller spelled it.
    const auto listedAt = [&]() -> std::optional<QString> {
        for (const GitRepository::Worktree& each : std::as_const(m_checkouts)) {
            if (samePath(each.path, folder))
                return each.path;
        }
        return std::nullopt;
    };
    if (!listedAt()) {
        // The name only finds the folder's checkout and repository; no such
        // file is read or written.
        const std::optional<FileRequest> request =
            FileRequest::forFile(standardPath(folder) + QStringLiteral("/.tavrin-locate"));
        if (request) {
            // The main working tree is what gets linked, a worktree of it
            // comes along.
            openOrLink(request->repository.toLocalFile());
            reloadCheckouts();
        }
    }
    const std::optional<QString> found = listedAt();
    // Opening is skipped when the folder is still unlisted or is already the open checkout.
    if (!found || (m_checkout && *m_checkout == standardPath(*found)))
        return;
    openCheckout(*found);
}

void CodeWorkspace::openRepository(const QString& remotePath, const QString& branch,
                                   const std::optional<QString>& mergedHead, const QString& ref)
{
    // The branch reaches git when the clean-up runs.
    if (!GitRefName::isValidBranch(branch)) {
        qCWarning(lcCode) << "a merged branch with a name git refuses is not offered for clean-up";
        return;
    }
    const QString wanted = remotePath.toLower();
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    const auto match =
        std::ranges::find_if(links, [&](const CodeRepoLink& link) { return m_repoLinks.remotePath(link) == wanted; });
    // Only the repository open now gets a clean-up offer. The end check must come first, since
    // match is dereferenced after it.
    if (match == links.cend() || match->id != m_repoID)
        return;
    reloadCheckouts();
    for (const GitRepository::Worktree& each : std::as_const(m_checkouts)) {
        // The main working tree is passed over even when it is on the branch, so a clean-up only
        // ever names an added worktree. With no such worktree, m_branchWork is left as it was.
        if (!each.isMain && each.branch == branch) {
            m_branchWork.setCleanup(
                BranchWork::Cleanup{.tree = each.path, .branch = branch, .mergedHead = mergedHead, .ref = ref});
            return;
        }
    }
}
