// Listing and reading a checkout for the phone.

#include "relay/phone_files.h"

#include "relay/phone_path.h"

#include "code/workspace/code_workspace.h"
#include "code/workspace/open_file.h"
#include "git/git_repository.h"
#include "git/working_tree_scanner.h"

#include <QDir>

namespace MacLink {

PhoneFiles::PhoneFiles(Drafts drafts) : m_drafts(std::move(drafts)) {}

PhoneFiles::~PhoneFiles() = default;

QList<CodeWorkspace*> PhoneFiles::workspacesOn(const Checkout& checkout)
{
    QList<CodeWorkspace*> showing;
    for (CodeWorkspace* workspace : CodeWorkspace::live())
        if (workspace->checkout() && QDir::cleanPath(*workspace->checkout()) == checkout.id)
            showing.append(workspace);
    return showing;
}

std::expected<Tree, LinkError> PhoneFiles::tree(const Checkout& checkout)
{
    std::shared_ptr<WorkingTreeScanner>& scanner = m_scanners[checkout.id];
    if (!scanner)
        scanner = std::make_shared<WorkingTreeScanner>(checkout.id);
    const auto scan = scanner->scan(CodeBase::lastCommit());
    if (!scan)
        return std::unexpected(LinkError(LinkError::Kind::refused, scan.error().message()));
    QHash<QString, CodeFile> files;
    Tree tree{.branch = scan->branch, .truncated = scan->truncated};
    for (const CodeFile& file : scan->files) {
        // A path listed twice keeps its first entry.
        if (!files.contains(file.path))
            files.insert(file.path, file);
        tree.files.append({.path = file.path, .status = file.status});
    }
    m_scanned.insert(checkout.id, std::move(files));
    return tree;
}

std::expected<const QHash<QString, CodeFile>*, LinkError> PhoneFiles::listing(const Checkout& checkout)
{
    if (!m_scanned.contains(checkout.id))
        if (const auto listed = tree(checkout); !listed)
            return std::unexpected(listed.error());
    return &m_scanned[checkout.id];
}

std::expected<File, LinkError> PhoneFiles::read(const Checkout& checkout, const QString& path)
{
    const auto place = PhonePath::resolve(path, checkout.id, FileActions::Missing::refuse);
    if (!place)
        return std::unexpected(place.error());
    // A file the last listing missed may be new: list again to learn its base.
    if (!m_scanned.value(checkout.id).contains(path))
        m_scanned.remove(checkout.id);
    const auto files = listing(checkout);
    if (!files)
        return std::unexpected(files.error());
    const std::optional<ObjectID> baseID = (*files)->value(path).baseID;

    const auto bytes = PhonePath::read(*place, readLimit);
    if (!bytes) {
        if (bytes.error().why == PhonePath::ReadFailure::Why::notAFile)
            return std::unexpected(PhonePath::refusal(path));
        return std::unexpected(LinkError(LinkError::Kind::refused, bytes.error().message()));
    }
    File file{.path = path, .macUnsaved = macUnsaved(checkout, path)};
    if (!*bytes) {
        file.unreadable = QStringLiteral("This file is over 4 MB — too large to edit on the phone.");
        return file;
    }
    file.hash = PhonePath::hash(**bytes);
    const std::optional<DecodedText> decoded = CodeWorkspace::decodeText(**bytes);
    if (!decoded) {
        file.unreadable = QStringLiteral("This file isn't text.");
        return file;
    }
    file.text = decoded->text;
    if (baseID) {
        if (const auto repository = GitRepository::open(checkout.id))
            if (const auto blob = (*repository)->blob(*baseID))
                if (const std::optional<DecodedText> base = CodeWorkspace::decodeText(*blob))
                    file.base = base->text;
    }
    return file;
}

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
