#pragma once

#include "relay/link_error.h"
#include "relay/reply_records.h"
#include "relay/request_records.h"

#include "code/workspace/drafts.h"
#include "git/code_file.h"

#include <QHash>
#include <QString>

#include <expected>
#include <memory>

class CodeWorkspace;
class WorkingTreeScanner;

namespace MacLink {

// The phone's work on the files of a checkout this computer offers: listing,
// reading, saving, the file tree's actions and searching. Every path passes
// the file tree's own guard (phone_path.h), so nothing the phone names leads
// out of the checkout or through a link. Lives on the interface thread;
// the dispatcher has looked each checkout up before a call.
class PhoneFiles {
public:
    // Unsaved text of the Code tab is read from `drafts`.
    explicit PhoneFiles(Drafts drafts);
    ~PhoneFiles();

    std::expected<Tree, LinkError> tree(const Checkout& checkout);
    std::expected<File, LinkError> read(const Checkout& checkout, const QString& path);
    // Writes only over the version the phone read, in the file's own line
    // breaks and encoding, keeping its mode and owner.
    std::expected<Saved, LinkError> save(const Checkout& checkout, const SaveRequest& request);
    std::expected<FileActionDone, LinkError> fileAction(const Checkout& checkout, const FileActionRequest& request);
    // The files on disk, never the unsaved text of an open tab.
    std::expected<SearchResults, LinkError> search(const Checkout& checkout, const SearchRequest& request);

    // Larger files are not sent to the phone.
    static constexpr qint64 readLimit = 4'194'304;

private:
    // The files of the checkout's last listing by path, listing it first
    // when it has none.
    std::expected<const QHash<QString, CodeFile>*, LinkError> listing(const Checkout& checkout);
    bool macUnsaved(const Checkout& checkout, const QString& path) const;
    // The Code tabs showing the checkout.
    static QList<CodeWorkspace*> workspacesOn(const Checkout& checkout);

    Drafts m_drafts;
    // One a checkout, kept so that unchanged files are not hashed again.
    QHash<QString, std::shared_ptr<WorkingTreeScanner>> m_scanners;
    // A checkout's last listing; a file action drops it.
    QHash<QString, QHash<QString, CodeFile>> m_scanned;
};

} // namespace MacLink
