#pragma once

#include "code/workspace/file_request.h"

#include <QObject>
#include <QString>

#include <optional>

class BranchWork;
class CheckoutScan;
class CheckoutSwitch;
class CloneDiscovery;
class FileShow;
class RepoLinks;
class RepositoryCheckouts;
class RepositoryOpening;
class WorkspaceMessages;

// What other parts of the app ask the code section to show: a file, a
// repository and branch, a clone's folder, or the clean-up of a merged
// branch's worktree.
class WorkspaceRequests {
public:
    struct Parts {
        RepositoryOpening& repositories;
        RepositoryCheckouts& checkouts;
        RepoLinks& links;
        const CloneDiscovery& clones;
        CheckoutScan& scan;
        BranchWork& branchWork;
        WorkspaceMessages& messages;
        CheckoutSwitch& checkoutSwitch;
        FileShow& fileShow;
    };
    // Every part outlives the requests.
    explicit WorkspaceRequests(Parts parts);

    // Shows the request's file in this window: its repository and checkout
    // become the current ones, and the file opens in a kept tab once a scan
    // lists it. A file no scan lists, or one whose checkout cannot be made
    // current, opens in a window of its own.
    void openRequest(const FileRequest& request);
    // Opens the waiting request's file; called again at the end of a scan.
    void openPendingFile();
    const std::optional<FileRequest>& pendingOpen() const { return m_pendingOpen; }
    // Shows the repository `remotePath` (owner/repo, any case): the open one,
    // else the first linked one whose "origin" it is, else the first clone
    // found on this computer, which is linked. With `branch`, the first
    // checkout on it is shown. What cannot be done is left as the notice.
    // Nothing runs in the checkouts: no branch is switched or made.
    void openCodeRequest(const QString& remotePath, const std::optional<QString>& branch);
    // Shows `folder` as the current checkout, linking its repository's main
    // working tree when needed; a folder of no repository changes nothing.
    void locateClone(const QString& folder);
    // A branch of the repository at `remotePath` was merged: when that
    // repository is open here and a linked worktree has the branch, its
    // clean-up is offered.
    void openRepository(const QString& remotePath, const QString& branch, const std::optional<QString>& mergedHead,
                        const QString& ref);

private:
    // The notice that no clone of a repository is known goes once one is
    // linked, whichever way it came (the welcome's list, the menu, a folder).
    void dropMissingCloneNotice();

    Parts m_parts;
    std::optional<FileRequest> m_pendingOpen;
    // The repository path the notice said had no clone, while it shows.
    std::optional<QString> m_missingClone;
    // Ends the link list's connection with the requests.
    QObject m_context;
};
