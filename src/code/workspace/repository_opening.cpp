/*
 * Turns a folder, a remembered id or a changed list of links into the one repository a window has
 * open. Each way in ends in `openLinkedRepository`, which saves dirty tabs, closes what was open,
 * records the new id and finds the link's folder; `openRepositoryFolder` then has its checkouts
 * read and hands one to the checkout switch. The open id is held by `RepositoryCheckouts` and
 * looked up among the links when asked for, so a link that has gone reads as no current repository
 * even while its id is still set.
 */
#include "code/workspace/repository_opening.h"

#include "code/workspace/checkout_path.h"
#include "code/workspace/checkout_switch.h"
#include "code/workspace/clone_discovery.h"
#include "code/workspace/code_log.h"
#include "code/workspace/file_path.h"
#include "code/workspace/repo_links.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/text_dictionary.h"
#include "code/workspace/workspace_messages.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/recent_documents.h"
#include "platform/uuid_text.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A symbolic link to a folder passes too, as `isDir` follows it; a plain file or a missing path
// does not.
bool isExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

RepositoryOpening::RepositoryOpening(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    connect(&m_parts.links, &RepoLinks::changed, this, &RepositoryOpening::linksChanged);
}

std::optional<CodeRepoLink> RepositoryOpening::currentRepo() const
{
    return m_parts.checkouts.repoID() ? m_parts.links.find(*m_parts.checkouts.repoID()) : std::nullopt;
}

void RepositoryOpening::addRepository(const QString& folder)
{
    const QString path = RepositoryCheckouts::cleanFolder(folder);
    // Opened only as a test, before anything is linked, so a folder git can't open leaves the
    // links and the open repository as they were.
    if (const auto repository = GitRepository::open(path); !repository) {
        m_parts.messages.setProblem(repository.error().message());
        return;
    }
    const QList<CodeRepoLink>& links = m_parts.links.links();
    // Compares the cleaned path as text; `openOrLink` makes the wider comparison before it comes
    // here.
    if (const auto linked = std::ranges::find(links, path, &CodeRepoLink::path); linked != links.cend()) {
        openLinkedRepository(*linked);
        return;
    }
    RecentDocuments::addInBackground(path, lcCode());
    openLinkedRepository(m_parts.links.add(path));
}

void RepositoryOpening::chooseRepository()
{
    if (!chooseFolder)
        return;
    const std::optional<QString> folder =
        chooseFolder(QStringLiteral("Add"), QStringLiteral("Choose a repository's folder. Add the main checkout — its "
                                                           "agent worktrees come with it."));
    if (folder)
        addRepository(*folder);
}

// False means just that dirty tabs could not be saved. A folder that can't be opened still answers
// true, with the problem set and the link's id already current and remembered. The link is a copy,
// so it stays whole whatever becomes of the list element a caller passed.
bool RepositoryOpening::openLinkedRepository(CodeRepoLink link)
{
    // Has to come before the close, which drops unsaved text without asking.
    if (!m_parts.checkoutSwitch.saveDirtyTabs())
        return false;
    closeRepository();
    // Set after the close, so that the old checkout is closed while the old id is still current.
    m_parts.checkouts.setRepoID(link.id);
    m_parts.defaults.setString(DefaultsKeys::codeRepo, uuidText(link.id));
    if (memory.store)
        memory.store(DefaultsKeys::codeRepo.toString(), uuidText(link.id));

    // The bookmark is the folder's path as it was linked; a link from
    // elsewhere may hold bytes that lead nowhere here, and then the stored
    // path serves and becomes the bookmark.
    const QString bookmarked = FilePath::text(link.bookmark);
    const bool resolves = isExistingFolder(bookmarked);
    const QString folder = resolves ? bookmarked : link.path;
    if (!isExistingFolder(folder)) {
        m_parts.messages.setProblem(QStringLiteral("Tavrin can no longer open ") + link.path +
                                    QStringLiteral(". Remove it and add the folder again."));
        return true;
    }
    // Reached only when the bookmark led nowhere and the link's path is an existing folder, so a
    // bookmark that works is never overwritten.
    if (!resolves)
        m_parts.links.setBookmark(link.id, FilePath::bytes(folder));
    const QJsonValue remembered =
        TextDictionary::read(m_parts.defaults, DefaultsKeys::codeCheckouts).value(uuidText(link.id));
    openRepositoryFolder(folder, remembered.isString() ? std::optional(remembered.toString()) : std::nullopt);
    return true;
}

void RepositoryOpening::openOrLink(const QString& folder)
{
    const QList<CodeRepoLink>& links = m_parts.links.links();
    // `addRepository` compares path text alone, so without this test a linked folder reached by
    // another path would get a second link.
    const auto linked = std::ranges::find_if(
        links, [&](const CodeRepoLink& link) { return CheckoutPath::samePath(link.path, folder); });
    if (linked != links.cend())
        openLinkedRepository(*linked);
    else
        addRepository(folder);
}

void RepositoryOpening::openRepositoryFolder(const QString& folder, const std::optional<QString>& remembered)
{
    if (const auto repository = GitRepository::open(folder); !repository) {
        m_parts.messages.setProblem(repository.error().message());
        return;
    }
    m_parts.checkouts.setRepository(m_parts.checkouts.repoID(), folder);
    // With no checkout listed there is nothing to show: the repository's folder stays set, but no
    // checkout opens.
    if (m_parts.checkouts.checkouts().isEmpty())
        return;
    // The remembered folder must equal a listed path exactly. With "/r" and "/r/feature" listed, a
    // remembered "/r/feature" opens; a remembered "/r/old", or none, falls back to "/r", the
    // first.
    const auto chosen = std::ranges::find_if(m_parts.checkouts.checkouts(), [&](const GitRepository::Worktree& each) {
        return remembered && each.path == *remembered;
    });
    m_parts.checkoutSwitch.openCheckout(
        chosen != m_parts.checkouts.checkouts().cend() ? chosen->path : m_parts.checkouts.checkouts().first().path);
}

void RepositoryOpening::selectRepository()
{
    const QList<CodeRepoLink>& links = m_parts.links.links();
    if (m_parts.checkouts.repoID() || links.isEmpty())
        return;
    std::optional<QString> wanted;
    if (memory.value) {
        if (const std::optional<QJsonValue> value = memory.value(DefaultsKeys::codeRepo.toString());
            value && value->isString())
            wanted = value->toString();
    }
    // The app's defaults are asked only when the window remembers no string. A remembered id that
    // is no longer linked therefore leads to the first link, not to the one in the defaults.
    if (!wanted)
        wanted = m_parts.defaults.stringValue(DefaultsKeys::codeRepo);
    const std::optional<QUuid> id = wanted ? parseUuid(*wanted) : std::nullopt;
    const auto found = id ? std::ranges::find(links, *id, &CodeRepoLink::id) : links.cend();
    openLinkedRepository(found != links.cend() ? *found : links.first());
}

void RepositoryOpening::linksChanged()
{
    m_parts.clones.rediscover(m_parts.links.links());
    // Nothing more to do when no repository is open or the open one is still linked.
    if (!m_parts.checkouts.repoID() || currentRepo())
        return;
    closeRepository();
    // `closeRepository` keeps the id, so it is cleared here; otherwise, with no links left,
    // `selectRepository` would take a repository to be open and return.
    m_parts.checkouts.setRepoID(std::nullopt);
    if (!m_parts.links.links().isEmpty())
        openLinkedRepository(m_parts.links.links().first());
}

void RepositoryOpening::closeRepository()
{
    // The checkout closes first, while the repository's folder and checkouts are still set.
    m_parts.checkoutSwitch.closeCheckout();
    m_parts.checkouts.setRepository(m_parts.checkouts.repoID(), std::nullopt);
}

Project* RepositoryOpening::currentProject(const QList<Project*>& projects)
{
    const std::optional<CodeRepoLink> repo = currentRepo();
    return repo ? projectOf(*repo, projects) : nullptr;
}

Project* RepositoryOpening::projectOf(const CodeRepoLink& link, const QList<Project*>& projects)
{
    const std::optional<QString> origin = m_parts.links.remotePath(link);
    if (!origin)
        return nullptr;
    // Only the project's name is lowered here, so `remotePath` must answer in lower case to match:
    // "Team/Tool" fits the origin "team/tool".
    const auto found = std::ranges::find_if(projects, [&](const Project* project) {
        return !project->isDeleted() && project->remote() && project->remote()->fullName().toLower() == *origin;
    });
    return found == projects.cend() ? nullptr : *found;
}

void RepositoryOpening::discoverClones(const QSet<QString>& remotes)
{
    m_parts.clones.discover(remotes, m_parts.links.links());
}

#include "moc_repository_opening.cpp"
