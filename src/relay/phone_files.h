#pragma once

#include "relay/link_error.h"
#include "relay/reply_records.h"
#include "relay/request_records.h"

#include "code/workspace/drafts.h"
#include "code/workspace/file_actions.h"
#include "git/code_file.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

class CodeWorkspace;
class WorkingTreeScanner;

namespace MacLink {

// The phone's work on the files of a checkout this computer offers: listing,
// reading, saving, the file tree's actions and searching. Every path passes
// the file tree's own guard (phone_path.h), so nothing the phone names leads
// out of the checkout or through a link. Lives on the interface thread;
// the dispatcher has looked each checkout up before a call.
//
// Listing, reading, saving and searching do their disk, git and search work
// on the pool, so a large checkout never holds the window or the phone's
// other requests up; each answers through `done` on the interface thread,
// where the caches, the drafts and the Code tabs are touched. Two calls may
// be in flight at once and answer in either order.
class PhoneFiles : public QObject {
    Q_OBJECT
public:
    template <typename Record> using Answered = std::function<void(std::expected<Record, LinkError>)>;

    // Unsaved text of the Code tab is read from `drafts`.
    explicit PhoneFiles(Drafts drafts, QObject* parent = nullptr);
    ~PhoneFiles() override;

    void tree(const Checkout& checkout, const Answered<Tree>& done);
    void read(const Checkout& checkout, const QString& path, const Answered<File>& done);
    // Writes only over the version the phone read, in the file's own line
    // breaks and encoding, keeping its mode and owner.
    void save(const Checkout& checkout, const SaveRequest& request, const Answered<Saved>& done);
    // Done on the spot, like the Code tab's own file actions, as it tells
    // the Code tabs what changed.
    std::expected<FileActionDone, LinkError> fileAction(const Checkout& checkout, const FileActionRequest& request);
    // The files on disk, never the unsaved text of an open tab.
    void search(const Checkout& checkout, const SearchRequest& request, const Answered<SearchResults>& done);

    // Drops the scanners and listings: once the relay is off the checkouts
    // change unseen, and a listing kept from before would lie.
    void forget();

    // Larger files are not sent to the phone.
    static constexpr qint64 readLimit = 4'194'304;

private:
    using Listing = QHash<QString, CodeFile>;
    // The files of the checkout's last listing by path, listing it first
    // when it has none or, with a `path`, when that path is not in it.
    void listing(const Checkout& checkout, const QString& path,
                 const std::function<void(std::expected<const Listing*, LinkError>)>& then);
    // The pool's part of a read: the file's bytes through `place`, and the
    // committed text of `baseID` as the base.
    static std::expected<File, LinkError> readFile(const QString& checkout, const QString& path,
                                                   const FileActions::Place& place,
                                                   const std::optional<ObjectID>& baseID);
    bool macUnsaved(const Checkout& checkout, const QString& path) const;
    // The Code tabs showing the checkout.
    static QList<CodeWorkspace*> workspacesOn(const Checkout& checkout);

    Drafts m_drafts;
    // One a checkout, kept so that unchanged files are not hashed again.
    // Listings run with it on the pool, two at once at times: the scanner
    // guards its own caches.
    QHash<QString, std::shared_ptr<WorkingTreeScanner>> m_scanners;
    // A checkout's last listing; a file action drops it.
    QHash<QString, Listing> m_scanned;
};

} // namespace MacLink
