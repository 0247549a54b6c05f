#include "code/workspace/workspace_requests.h"

#include "code/workspace/branch_work.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/checkout_switch.h"
#include "code/workspace/clone_discovery.h"
#include "code/workspace/code_log.h"
#include "code/workspace/file_show.h"
#include "code/workspace/repo_links.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/repository_opening.h"
#include "code/workspace/workspace_messages.h"
#include "git/git_ref_name.h"

#include <algorithm>

WorkspaceRequests::WorkspaceRequests(Parts parts) : m_parts(parts)
{
    QObject::connect(&m_parts.links, &RepoLinks::changed, &m_context, [this] { dropMissingCloneNotice(); });
}

void WorkspaceRequests::dropMissingCloneNotice()
{
    if (!m_missingClone)
        return;
    const bool linked = std::ranges::any_of(m_parts.links.links(), [&](const CodeRepoLink& link) {
        const std::optional<QString> origin = m_parts.links.remotePath(link);
        return origin && origin->toLower() == *m_missingClone;
    });
    if (!linked)
        return;
    // Only that notice goes: another one put up since stays.
    const std::optional<QString>& shown = m_parts.messages.notice();
    if (shown && shown->startsWith(QStringLiteral("There's no clone of %1 ").arg(*m_missingClone)))
        m_parts.messages.setNotice(std::nullopt);
    m_missingClone.reset();
}

void WorkspaceRequests::locateClone(const QString& folder)
{
    m_parts.checkouts.reloadCheckouts();
    const auto listedAt = [&]() -> std::optional<QString> {
        for (const GitRepository::Worktree& each : m_parts.checkouts.checkouts()) {
            if (CheckoutPath::samePath(each.path, folder))
                return each.path;
        }
        return std::nullopt;
    };
    if (!listedAt()) {
        // The name only finds the folder's checkout and repository; no such
        // file is read or written.
        const std::optional<FileRequest> request =
            FileRequest::forFile(RepositoryCheckouts::cleanFolder(folder) + QStringLiteral("/.tavrin-locate"));
        if (request) {
            // The main working tree is what gets linked, a worktree of it
            // comes along.
            m_parts.repositories.openOrLink(request->repository.toLocalFile());
            m_parts.checkouts.reloadCheckouts();
        }
    }
    const std::optional<QString> found = listedAt();
    if (!found ||
        (m_parts.checkouts.checkout() && *m_parts.checkouts.checkout() == RepositoryCheckouts::cleanFolder(*found)))
        return;
    m_parts.checkoutSwitch.openCheckout(*found);
}

void WorkspaceRequests::openRepository(const QString& remotePath, const QString& branch,
                                  const std::optional<QString>& mergedHead, const QString& ref)
{
    // The branch reaches git when the clean-up runs.
    if (!GitRefName::isValidBranch(branch)) {
        qCWarning(lcCode) << "a merged branch with a name git refuses is not offered for clean-up";
        return;
    }
    const QString wanted = remotePath.toLower();
    const QList<CodeRepoLink>& links = m_parts.links.links();
    const auto match =
        std::ranges::find_if(links, [&](const CodeRepoLink& link) { return m_parts.links.remotePath(link) == wanted; });
    if (match == links.cend() || match->id != m_parts.checkouts.repoID())
        return;
    m_parts.checkouts.reloadCheckouts();
    for (const GitRepository::Worktree& each : m_parts.checkouts.checkouts()) {
        if (!each.isMain && each.branch == branch) {
            m_parts.branchWork.setCleanup(
                BranchWork::Cleanup{.tree = each.path, .branch = branch, .mergedHead = mergedHead, .ref = ref});
            return;
        }
    }
}

void WorkspaceRequests::openRequest(const FileRequest& request)
{
    m_parts.messages.setNotice(std::nullopt);
    const QString repository = request.repository.toLocalFile();
    const QString asked = request.checkout.toLocalFile();
    const std::optional<CodeRepoLink> current = m_parts.repositories.currentRepo();
    if (!current || !CheckoutPath::samePath(current->path, repository))
        m_parts.repositories.openOrLink(repository);
    if (m_parts.checkouts.checkout() && !CheckoutPath::samePath(*m_parts.checkouts.checkout(), asked)) {
        m_parts.checkouts.reloadCheckouts();
        const auto listed =
            std::ranges::find_if(m_parts.checkouts.checkouts(), [&](const GitRepository::Worktree& each) {
                return CheckoutPath::samePath(each.path, asked);
            });
        if (listed != m_parts.checkouts.checkouts().cend())
            m_parts.checkoutSwitch.openCheckout(listed->path);
    }
    if (!m_parts.checkouts.checkout() || !CheckoutPath::samePath(*m_parts.checkouts.checkout(), asked)) {
        m_parts.fileShow.showElsewhere(request.file.toLocalFile());
        return;
    }
    m_pendingOpen = request;
    // Without a scan yet, the coming one opens it; a scan that does not list
    // it gets one more try.
    if (!m_parts.scan.scan())
        return;
    if (m_parts.scan.scannedFile(request.path))
        openPendingFile();
    else
        m_parts.scan.rescan();
}

void WorkspaceRequests::openPendingFile()
{
    if (!m_pendingOpen)
        return;
    const FileRequest request = *std::exchange(m_pendingOpen, std::nullopt);
    if (!m_parts.scan.scannedFile(request.path)) {
        m_parts.fileShow.showElsewhere(request.file.toLocalFile());
        return;
    }
    // The file was asked for to be worked on: typing goes straight to it.
    m_parts.fileShow.showFile(request.path);
}

void WorkspaceRequests::openCodeRequest(const QString& remotePath, const std::optional<QString>& branch)
{
    m_parts.messages.setNotice(std::nullopt);
    m_missingClone.reset();
    const QString wanted = remotePath.toLower();
    const auto isWanted = [&](const CodeRepoLink& link) {
        const std::optional<QString> origin = m_parts.links.remotePath(link);
        return origin && origin->toLower() == wanted;
    };
    const std::optional<CodeRepoLink> current = m_parts.repositories.currentRepo();
    if (!current || !isWanted(*current)) {
        const QList<CodeRepoLink>& links = m_parts.links.links();
        const QList<DiscoveredClone>& clones = m_parts.clones.discovered();
        const auto linked = std::ranges::find_if(links, isWanted);
        const auto found =
            std::ranges::find_if(clones, [&](const DiscoveredClone& clone) { return clone.remotePath == wanted; });
        if (linked != links.cend()) {
            if (!m_parts.repositories.openLinkedRepository(*linked))
                return;
        } else if (found != clones.cend()) {
            m_parts.repositories.addRepository(found->folder);
        } else {
            m_parts.messages.setNotice(
                QStringLiteral("There's no clone of %1 on this computer that Tavrin knows of. Add its folder "
                               "from the repository menu at the top.")
                    .arg(wanted));
            m_missingClone = wanted;
            return;
        }
    }
    if (!branch)
        return;
    // A worktree made since the repository opened counts.
    m_parts.checkouts.reloadCheckouts();
    const std::optional<GitRepository::Worktree> onBranch = m_parts.checkouts.worktreeForBranch(*branch);
    if (!onBranch) {
        m_parts.messages.setNotice(
            QStringLiteral("No checkout on this computer is on %1. Make a worktree for it \u2014 or ask Claude "
                           "to \u2014 and it will be listed.")
                .arg(*branch));
        return;
    }
    if (!m_parts.checkouts.checkout() || !CheckoutPath::samePath(*m_parts.checkouts.checkout(), onBranch->path))
        m_parts.checkoutSwitch.openCheckout(onBranch->path);
}
