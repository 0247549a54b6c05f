/*
 * Keeps one optional slot for each kind of request to the code section; the setters here go
 * through setAnnounced with the slot's own signal, and std::nullopt empties a slot. A slot holds
 * one value, so a newer request replaces the one before.
 */
#include "app/code_requests.h"

#include "app/set_announced.h"

void CodeRequests::setCodeRequest(std::optional<Request> request)
{
    setAnnounced(*this, m_codeRequest, std::move(request), &CodeRequests::codeRequestChanged);
}

void CodeRequests::setCodeCheckoutRequest(std::optional<QString> path)
{
    setAnnounced(*this, m_codeCheckoutRequest, std::move(path), &CodeRequests::codeCheckoutRequestChanged);
}

void CodeRequests::setMergedBranch(std::optional<MergedBranch> branch)
{
    setAnnounced(*this, m_mergedBranch, std::move(branch), &CodeRequests::mergedBranchChanged);
}

void CodeRequests::setFileRequest(std::optional<FileRequest> request)
{
    setAnnounced(*this, m_fileRequest, std::move(request), &CodeRequests::fileRequestChanged);
}

void CodeRequests::setFolderRequest(std::optional<QUrl> folder)
{
    setAnnounced(*this, m_folderRequest, std::move(folder), &CodeRequests::folderRequestChanged);
}

// Touches the pending slot only; m_codeRequest stays as it is until setCodeRequest is called.
void CodeRequests::setPendingCodeLink(std::optional<Request> request)
{
    setAnnounced(*this, m_pendingCodeLink, std::move(request), &CodeRequests::pendingCodeLinkChanged);
}

#include "moc_code_requests.cpp"
