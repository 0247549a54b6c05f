#include "code/workspace/code_workspace.h"

#include <algorithm>

void CodeWorkspace::openRequest(const FileRequest& request)
{
    setNotice(std::nullopt);
    const QString repository = request.repository.toLocalFile();
    const QString checkout = request.checkout.toLocalFile();
    const std::optional<CodeRepoLink> current = currentRepo();
    if (!current || !samePath(current->path, repository))
        openOrLink(repository);
    if (m_checkout && !samePath(*m_checkout, checkout)) {
        reloadCheckouts();
        const auto listed = std::ranges::find_if(
            m_checkouts, [&](const GitRepository::Worktree& each) { return samePath(each.path, checkout); });
        if (listed != m_checkouts.cend())
            openCheckout(listed->path);
    }
    if (!m_checkout || !samePath(*m_checkout, checkout)) {
        if (openLooseFile)
            openLooseFile(request.file.toLocalFile());
        return;
    }
    m_pendingOpen = request;
    // Without a scan yet, the coming one opens it; a scan that does not list
    // it gets one more try.
    if (!m_checkoutScan.scan())
        return;
    if (m_checkoutScan.scannedFile(request.path))
        openPendingFile();
    else
        m_checkoutScan.rescan();
}

void CodeWorkspace::openPendingFile()
{
    if (!m_pendingOpen)
        return;
    const FileRequest request = *std::exchange(m_pendingOpen, std::nullopt);
    if (!m_checkoutScan.scannedFile(request.path)) {
        if (openLooseFile)
            openLooseFile(request.file.toLocalFile());
        return;
    }
    open(request.path, TabKind::kept);
    // The file was asked for to be worked on: typing goes straight to it.
    if (OpenFile* selected = m_openTabs.selectedTab())
        selected->editor().focus();
}
