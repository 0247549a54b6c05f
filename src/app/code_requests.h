#pragma once

#include "app/agent_handoff.h"
#include "code/workspace/file_request.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// What the rest of a bench window, and the world outside it, asks of the
// window's code section: a repository to open, a checkout to show, a merged
// branch to clean up, a file or folder handed in, and a code link waiting for
// the user's yes; and which checkout the section shows.
class CodeRequests : public QObject {
    Q_OBJECT

public:
    // A repository (owner "/" name), optionally a branch, a draft for the
    // agent, a terminal command or a task handed to an agent. Each request has
    // an id of its own, so a repeat is seen again.
    struct Request {
        QString remotePath;
        std::optional<QString> branch;
        std::optional<QString> draft;
        std::optional<QString> terminalCommand;
        std::optional<AgentHandoff::Brief> handoff;
        QUuid id = QUuid::createUuid();
        friend bool operator==(const Request&, const Request&) = default;
    };

    // A branch whose change was merged on the forge.
    struct MergedBranch {
        QString remotePath;
        QString branch;
        QString mergedHead;
        QString ref;
        QUuid id = QUuid::createUuid();
        friend bool operator==(const MergedBranch&, const MergedBranch&) = default;
    };

    using QObject::QObject;

    std::optional<Request> codeRequest() const { return m_codeRequest; }
    void setCodeRequest(std::optional<Request> request);
    std::optional<QString> codeCheckoutRequest() const { return m_codeCheckoutRequest; }
    void setCodeCheckoutRequest(std::optional<QString> path);
    std::optional<MergedBranch> mergedBranch() const { return m_mergedBranch; }
    void setMergedBranch(std::optional<MergedBranch> branch);
    std::optional<FileRequest> fileRequest() const { return m_fileRequest; }
    void setFileRequest(std::optional<FileRequest> request);
    std::optional<QUrl> folderRequest() const { return m_folderRequest; }
    void setFolderRequest(std::optional<QUrl> folder);
    // The checkout the window's code section shows, set by that section: a
    // file of it handed in from outside goes to this window.
    std::optional<QString> shownCheckout() const { return m_shownCheckout; }
    void setShownCheckout(std::optional<QString> folder) { m_shownCheckout = std::move(folder); }
    // A code request that came by a link and waits for the user to confirm it:
    // a link may name any repository and branch, and opening one can make a
    // worktree, so the window asks first.
    std::optional<Request> pendingCodeLink() const { return m_pendingCodeLink; }
    void setPendingCodeLink(std::optional<Request> request);

Q_SIGNALS:
    void codeRequestChanged();
    void codeCheckoutRequestChanged();
    void mergedBranchChanged();
    void fileRequestChanged();
    void folderRequestChanged();
    void pendingCodeLinkChanged();

private:
    std::optional<Request> m_codeRequest;
    std::optional<QString> m_codeCheckoutRequest;
    std::optional<MergedBranch> m_mergedBranch;
    std::optional<FileRequest> m_fileRequest;
    std::optional<QUrl> m_folderRequest;
    std::optional<QString> m_shownCheckout;
    std::optional<Request> m_pendingCodeLink;
};
