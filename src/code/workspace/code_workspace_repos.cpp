/*
 * Links repositories and switches between them. Adding, choosing and restoring all lead to
 * openLinkedRepository, which saves edits, closes what was open, stores the choice and then opens
 * a checkout of the new folder. m_repoID names the selected link and can stay set while no
 * checkout is open, for instance when the folder is gone. Closing comes before any new problem is
 * set, because it clears the old one.
 */
#include "code/workspace/code_log.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/file_path.h"
#include "code/workspace/text_dictionary.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/recent_documents.h"
#include "platform/uuid_text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString standardFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool isExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

std::optional<CodeRepoLink> CodeWorkspace::currentRepo() const
{
    return m_repoID ? m_repoLinks.find(*m_repoID) : std::nullopt;
}

void CodeWorkspace::addRepository(const QString& folder)
{
    const QString path = standardFolder(folder);
    // Opened only to learn whether the folder is a repository; nothing is linked if it is not.
    if (const auto repository = GitRepository::open(path); !repository) {
        setProblem(repository.error().message());
        return;
    }
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    // A folder that is already linked is opened again, not linked twice.
    if (const auto linked = std::ranges::find(links, path, &CodeRepoLink::path); linked != links.cend()) {
        openLinkedRepository(*linked);
        return;
    }
    // Failing to note the folder among recent documents is only logged; the repository is still
    // linked.
    if (auto noted = RecentDocuments::add(path); !noted)
        qCWarning(lcCode, "%s", qPrintable(noted.error().message()));
    openLinkedRepository(m_repoLinks.add(path));
}

void CodeWorkspace::chooseRepository()
{
    if (!chooseFolder)
        return;
    const std::optional<QString> folder =
        chooseFolder(QStringLiteral("Add"), QStringLiteral("Choose a repository's folder. Add the main checkout — its "
                                                           "agent worktrees come with it."));
    if (folder)
        addRepository(*folder);
}

// The link is taken by value: callers pass elements of the list in m_repoLinks, and setBookmark
// below works on that same store while the link is still in use.
bool CodeWorkspace::openLinkedRepository(CodeRepoLink link)
{
    // False means that edits could not be saved and the switch did not happen; the old repository
    // stays open with its tabs.
    if (!saveDirtyTabs())
        return false;
    // Runs while m_repoID is still the old one, and before setProblem below, whose message it
    // would otherwise clear.
    closeRepository();
    if (m_repoID != link.id) {
        m_repoID = link.id;
        Q_EMIT repositoryChanged();
    }
    m_defaults.setString(DefaultsKeys::codeRepo, uuidText(link.id));
    if (memory.store)
        memory.store(DefaultsKeys::codeRepo.toString(), uuidText(link.id));

    // The bookmark is the folder's path as it was linked; a link from
    // elsewhere may hold bytes that lead nowhere here, and then the stored
    // path serves and becomes the bookmark.
    const QString bookmarked = FilePath::text(link.bookmark);
    const bool resolves = isExistingFolder(bookmarked);
    const QString folder = resolves ? bookmarked : link.path;
    if (!isExistingFolder(folder)) {
        setProblem(QStringLiteral("Tavrin can no longer open ") + link.path +
                   QStringLiteral(". Remove it and add the folder again."));
        // Still true: the repository is now the selected one, though its folder cannot be opened.
        return true;
    }
    if (!resolves)
        m_repoLinks.setBookmark(link.id, FilePath::bytes(folder));
    // The checkout last used in this repository, kept under the link's id; anything but a string
    // counts as none.
    const QJsonValue remembered =
        TextDictionary::read(m_defaults, DefaultsKeys::codeCheckouts).value(uuidText(link.id));
    openRepositoryFolder(folder, remembered.isString() ? std::optional(remembered.toString()) : std::nullopt);
    return true;
}

void CodeWorkspace::openOrLink(const QString& folder)
{
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    // samePath follows links, so a folder reached through a symbolic link finds its existing
    // entry, which the plain comparison in addRepository would miss.
    const auto linked =
        std::ranges::find_if(links, [&](const CodeRepoLink& link) { return samePath(link.path, folder); });
    if (linked != links.cend())
        openLinkedRepository(*linked);
    else
        addRepository(folder);
}

void CodeWorkspace::openRepositoryFolder(const QString& folder, const std::optional<QString>& remembered)
{
    if (const auto repository = GitRepository::open(folder); !repository) {
        setProblem(repository.error().message());
        return;
    }
    setRepository(m_repoID, folder);
    if (m_checkouts.isEmpty())
        return;
    // A remembered worktree may have been removed since, so it must still be listed; otherwise the
    // first checkout opens.
    const auto chosen = std::ranges::find_if(
        m_checkouts, [&](const GitRepository::Worktree& each) { return remembered && each.path == *remembered; });
    openCheckout(chosen != m_checkouts.cend() ? chosen->path : m_checkouts.first().path);
}

void CodeWorkspace::selectRepository()
{
    const QList<CodeRepoLink>& links = m_repoLinks.links();
    // A repository that is already selected is never replaced here.
    if (m_repoID || links.isEmpty())
        return;
    // The value from memory goes before the one in the defaults. An id that does not parse, or
    // whose link is gone, falls back to the first link.
    std::optional<QString> wanted;
    if (memory.value) {
        if (const std::optional<QJsonValue> value = memory.value(DefaultsKeys::codeRepo.toString());
            value && value->isString())
            wanted = value->toString();
    }
    if (!wanted)
        wanted = m_defaults.stringValue(DefaultsKeys::codeRepo);
    const std::optional<QUuid> id = wanted ? parseUuid(*wanted) : std::nullopt;
    const auto found = id ? std::ranges::find(links, *id, &CodeRepoLink::id) : links.cend();
    openLinkedRepository(found != links.cend() ? *found : links.first());
}

void CodeWorkspace::repoLinksChanged()
{
    m_cloneDiscovery.rediscover(m_repoLinks.links());
    // Nothing more to do while the selected link still exists. If it was removed, its repository
    // closes and the first remaining link opens.
    if (!m_repoID || currentRepo())
        return;
    closeRepository();
    m_repoID.reset();
    Q_EMIT repositoryChanged();
    if (!m_repoLinks.links().isEmpty())
        openLinkedRepository(m_repoLinks.links().first());
}

void CodeWorkspace::closeRepository()
{
    // The order matters: shareActiveFile must find no selected tab, yet it returns early without
    // m_checkout, so the tabs go first and the checkout is reset only after it.
    m_openTabs.drop();
    // The agent in the checkout that goes hears that no file is open there
    // any more, and the checkout's language servers end with it.
    shareActiveFile();
    m_languageTools.stopServers();
    m_checkoutScan.close();
    m_checkout.reset();
    setProblem(std::nullopt);
    setRepository(m_repoID, std::nullopt);
}
