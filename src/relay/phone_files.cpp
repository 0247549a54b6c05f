// Listing and reading a checkout for the phone.

#include "relay/phone_files.h"

#include "relay/phone_path.h"

#include "code/workspace/code_workspace.h"
#include "code/workspace/open_file.h"
#include "git/git_repository.h"
#include "git/working_tree_scanner.h"
#include "platform/background_work.h"

#include <QDir>

namespace MacLink {

PhoneFiles::PhoneFiles(Drafts drafts, QObject* parent) : QObject(parent), m_drafts(std::move(drafts)) {}

PhoneFiles::~PhoneFiles() = default;

// `checkout.id` is compared as a clean path, so the workspace's folder is cleaned first:
// "/home/a/../b" matches "/home/b". Workspaces without a checkout are passed over.
QList<CodeWorkspace*> PhoneFiles::workspacesOn(const Checkout& checkout)
{
    QList<CodeWorkspace*> showing;
    for (CodeWorkspace* workspace : CodeWorkspace::live())
        if (workspace->checkout() && QDir::cleanPath(*workspace->checkout()) == checkout.id)
            showing.append(workspace);
    return showing;
}

void PhoneFiles::tree(const Checkout& checkout, const Answered<Tree>& done)
{
    // The lookup adds an empty entry for a checkout seen for the first time, and the reference
    // lets the next lines fill it in place. The background work copies the shared pointer, so a
    // scan outlives the entry if `forget` clears it meanwhile.
    std::shared_ptr<WorkingTreeScanner>& scanner = m_scanners[checkout.id];
    if (!scanner)
        scanner = std::make_shared<WorkingTreeScanner>(checkout.id);
    runInBackground(
        this, [scanner] { return scanner->scan(CodeBase::lastCommit()); },
        [this, id = checkout.id, done](const std::expected<TreeScan, GitError>& scan) {
            // A failed scan returns before the cache is touched, so the previous listing stays in
            // use.
            if (!scan)
                return done(std::unexpected(LinkError(LinkError::Kind::refused, scan.error().message())));
            Listing files;
            Tree tree{.branch = scan->branch, .truncated = scan->truncated};
            for (const CodeFile& file : scan->files) {
                // A path listed twice keeps its first entry.
                if (!files.contains(file.path))
                    files.insert(file.path, file);
                // The phone's tree gets each entry the scan gave, including a repeated path, while
                // the cached listing holds each path once.
                tree.files.append({.path = file.path, .status = file.status});
            }
            // Of two listings in flight, the later to finish stays.
            m_scanned.insert(id, std::move(files));
            // Must come after the listing is stored: `listing` looks it up in `m_scanned` from
            // inside this callback.
            done(tree);
        },
        PoolPriority::userInitiated);
}

void PhoneFiles::forget()
{
    m_scanners.clear();
    m_scanned.clear();
}

// The pointer given to `then` leads into `m_scanned` and holds only until that cache next changes,
// so `then` has to copy what it needs and not keep it. `then` runs before this returns when the
// cache suffices, and later when a scan is needed. Even after a new scan `path` may be missing
// from the listing.
void PhoneFiles::listing(const Checkout& checkout, const QString& path,
                         const std::function<void(std::expected<const Listing*, LinkError>)>& then)
{
    const auto known = m_scanned.constFind(checkout.id);
    if (known != m_scanned.cend() && (path.isEmpty() || known->contains(path)))
        return then(&*known);
    // A file the last listing missed may be new: list again to learn its base.
    tree(checkout, [this, id = checkout.id, then](const std::expected<Tree, LinkError>& listed) {
        if (!listed)
            return then(std::unexpected(listed.error()));
        then(&m_scanned[id]);
    });
}

void PhoneFiles::read(const Checkout& checkout, const QString& path, const Answered<File>& done)
{
    // Resolving first means a refused path costs no listing and no scan.
    auto place = PhonePath::resolve(path, checkout.id, FileActions::Missing::refuse);
    if (!place)
        return done(std::unexpected(place.error()));
    // Opened here, read on the pool: the descriptors travel with the work.
    std::shared_ptr<const FileActions::Place> opened = std::make_shared<FileActions::Place>(std::move(*place));
    listing(checkout, path, [this, checkout, path, opened, done](std::expected<const Listing*, LinkError> files) {
        if (!files)
            return done(std::unexpected(files.error()));
        // Copied out because the listing may be replaced while the pool works. A path not in the
        // listing gives a default `CodeFile`, so this line needs no check of its own.
        const std::optional<ObjectID> baseID = (*files)->value(path).baseID;
        runInBackground(
            this, [checkout = checkout.id, path, opened, baseID] { return readFile(checkout, path, *opened, baseID); },
            [this, checkout, path, done](std::expected<File, LinkError> file) {
                // Asked after the read, back on the interface thread, because it looks at drafts
                // and open tabs that the pool must not touch. It also catches edits made while the
                // file was being read.
                if (file)
                    file->macUnsaved = macUnsaved(checkout, path);
                done(file);
            },
            PoolPriority::userInitiated);
    });
}

// Static, so the pool's work can't reach the object's caches or drafts; all it needs comes in as
// arguments.
std::expected<File, LinkError> PhoneFiles::readFile(const QString& checkout, const QString& path,
                                                    const FileActions::Place& place,
                                                    const std::optional<ObjectID>& baseID)
{
    const auto bytes = PhonePath::read(place, readLimit);
    if (!bytes) {
        if (bytes.error().why == PhonePath::ReadFailure::Why::notAFile)
            return std::unexpected(PhonePath::refusal(path));
        return std::unexpected(LinkError(LinkError::Kind::refused, bytes.error().message()));
    }
    File file{.path = path};
    // The read has three outcomes: an error, no bytes for a file over `readLimit` (4 × 1024 × 1024
    // bytes), or the bytes. A file too large is still a successful answer, carrying a reason in
    // place of text and hash.
    if (!*bytes) {
        file.unreadable = QStringLiteral("This file is over 4 MB — too large to edit on the phone.");
        return file;
    }
    // Taken over the raw bytes before decoding, so it stands for the file as it is on disk, and a
    // file that isn't text has one too.
    file.hash = PhonePath::hash(**bytes);
    const std::optional<DecodedText> decoded = CheckoutFiles::decodeText(**bytes);
    if (!decoded) {
        file.unreadable = QStringLiteral("This file isn't text.");
        return file;
    }
    file.text = decoded->text;
    // The base is an extra: if the repository doesn't open, the blob can't be read or it isn't
    // text, `base` stays unset and the read still succeeds.
    if (baseID) {
        if (const auto repository = GitRepository::open(checkout))
            if (const auto blob = (*repository)->blob(*baseID))
                if (const std::optional<DecodedText> base = CheckoutFiles::decodeText(*blob))
                    file.base = base->text;
    }
    return file;
}

// Either source is enough: a stored draft, or a tab with unsaved changes in one of the workspaces
// on this checkout. The draft is looked up first, and finding one skips the walk through the tabs.
bool PhoneFiles::macUnsaved(const Checkout& checkout, const QString& path) const
{
    if (m_drafts.load(path, checkout.id))
        return true;
    for (const CodeWorkspace* workspace : workspacesOn(checkout))
        for (const OpenFile* tab : workspace->openTabs().tabs())
            if (tab->path() == path && tab->document().isDirty)
                return true;
    return false;
}

} // namespace MacLink

#include "moc_phone_files.cpp"
