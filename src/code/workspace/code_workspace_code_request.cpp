/*
 * Brings the workspace to the repository of a remote and, if a branch is given, to the checkout on
 * that branch. It tries the open repository first, then the linked ones, then the discovered
 * clones, and a search that finds nothing ends in a notice that says what the user can do.
 */
#include "code/workspace/code_workspace.h"

#include <algorithm>

void CodeWorkspace::openCodeRequest(const QString& remotePath, const std::optional<QString>& branch)
{
    // A notice from an earlier request must not outlast this one.
    setNotice(std::nullopt);
    const QString wanted = remotePath.toLower();
    const auto isWanted = [&](const CodeRepoLink& link) {
        const std::optional<QString> origin = m_repoLinks.remotePath(link);
        return origin && origin->toLower() == wanted;
    };
    const std::optional<CodeRepoLink> current = currentRepo();
    if (!current || !isWanted(*current)) {
        const QList<CodeRepoLink>& links = m_repoLinks.links();
        const QList<DiscoveredClone>& clones = m_cloneDiscovery.discovered();
        const auto linked = std::ranges::find_if(links, isWanted);
        const auto found =
            std::ranges::find_if(clones, [&](const DiscoveredClone& clone) { return clone.remotePath == wanted; });
        // A linked repository is preferred to a discovered clone, which would first have to be
        // added. If the linked one can't be opened, the branch step is skipped too.
        if (linked != links.cend()) {
            if (!openLinkedRepository(*linked))
                return;
        } else if (found != clones.cend()) {
            addRepository(found->folder);
        } else {
            setNotice(QStringLiteral("There's no clone of %1 on this computer that Tavrin knows of. Add its folder "
                                     "from the repository menu at the top.")
                          .arg(wanted));
            return;
        }
    }
    if (!branch)
        return;
    // A worktree made since the repository opened counts.
    reloadCheckouts();
    const std::optional<GitRepository::Worktree> onBranch = worktreeForBranch(*branch);
    if (!onBranch) {
        setNotice(QStringLiteral("No checkout on this computer is on %1. Make a worktree for it \u2014 or ask Claude "
                                 "to \u2014 and it will be listed.")
                      .arg(*branch));
        return;
    }
    // A checkout that is already open is not opened again.
    if (!m_checkout || !samePath(*m_checkout, onBranch->path))
        openCheckout(onBranch->path);
}
