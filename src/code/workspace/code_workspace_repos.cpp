#include "code/workspace/code_workspace.h"
#include "code/workspace/file_path.h"
#include "code/workspace/text_dictionary.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/name_order.h"
#include "platform/uuid_text.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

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
    if (!m_repoID)
        return std::nullopt;
    const auto found = std::ranges::find(m_repos, *m_repoID, &CodeRepoLink::id);
    if (found == m_repos.cend())
        return std::nullopt;
    return *found;
}

void CodeWorkspace::addRepository(const QString& folder)
{
    const QString path = standardFolder(folder);
    if (const auto repository = GitRepository::open(path); !repository) {
        setProblem(repository.error().message());
        return;
    }
    if (const auto linked = std::ranges::find(m_repos, path, &CodeRepoLink::path); linked != m_repos.cend()) {
        openLinkedRepository(*linked);
        return;
    }
    // On this platform a folder is reached again through its path.
    const CodeRepoLink link{QUuid::createUuid(), QFileInfo(path).fileName(), path, FilePath::bytes(path)};
    QList<CodeRepoLink> repos = m_repos;
    repos.append(link);
    const NameOrder order;
    std::ranges::stable_sort(repos,
                             [&](const CodeRepoLink& a, const CodeRepoLink& b) { return order(a.name, b.name); });
    setRepos(std::move(repos));
    storeRepos();
    m_cloneDiscovery.forget(path);
    openLinkedRepository(link);
}

bool CodeWorkspace::openLinkedRepository(CodeRepoLink link)
{
    if (!saveDirtyTabs())
        return false;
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
        return true;
    }
    if (!resolves) {
        QList<CodeRepoLink> repos = m_repos;
        for (CodeRepoLink& each : repos) {
            if (each.id == link.id)
                each.bookmark = FilePath::bytes(folder);
        }
        setRepos(std::move(repos));
        storeRepos();
    }
    const QJsonValue remembered =
        TextDictionary::read(m_defaults, DefaultsKeys::codeCheckouts).value(uuidText(link.id));
    openRepositoryFolder(folder, remembered.isString() ? std::optional(remembered.toString()) : std::nullopt);
    return true;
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
    const auto chosen = std::ranges::find_if(
        m_checkouts, [&](const GitRepository::Worktree& each) { return remembered && each.path == *remembered; });
    openCheckout(chosen != m_checkouts.cend() ? chosen->path : m_checkouts.first().path);
}

void CodeWorkspace::selectRepository()
{
    if (m_repoID || m_repos.isEmpty())
        return;
    std::optional<QString> wanted;
    if (memory.value) {
        if (const std::optional<QJsonValue> value = memory.value(DefaultsKeys::codeRepo.toString());
            value && value->isString())
            wanted = value->toString();
    }
    if (!wanted)
        wanted = m_defaults.stringValue(DefaultsKeys::codeRepo);
    const std::optional<QUuid> id = wanted ? parseUuid(*wanted) : std::nullopt;
    const auto found = id ? std::ranges::find(m_repos, *id, &CodeRepoLink::id) : m_repos.cend();
    openLinkedRepository(found != m_repos.cend() ? *found : m_repos.first());
}

void CodeWorkspace::removeRepository(QUuid id)
{
    QList<CodeRepoLink> repos = m_repos;
    repos.removeIf([&](const CodeRepoLink& link) { return link.id == id; });
    setRepos(std::move(repos));
    storeRepos();
    // A clone of the removed repository may be offered again.
    m_cloneDiscovery.rediscover(m_repos);
    if (m_repoID == id)
        leaveRepository();
}

void CodeWorkspace::storeRepos()
{
    m_defaults.setData(DefaultsKeys::codeRepos, CodeRepoLink::encodeList(m_repos));
}

void CodeWorkspace::reloadRepos()
{
    const std::optional<QByteArray> data = m_defaults.dataValue(DefaultsKeys::codeRepos);
    if (!data || !QJsonDocument::fromJson(*data).isArray())
        return;
    QList<CodeRepoLink> repos = CodeRepoLink::decodeList(*data);
    // This window's own store reads back what it holds.
    if (repos == m_repos)
        return;
    setRepos(std::move(repos));
    m_cloneDiscovery.rediscover(m_repos);
    if (m_repoID && !currentRepo())
        leaveRepository();
}

void CodeWorkspace::leaveRepository()
{
    closeRepository();
    m_repoID.reset();
    Q_EMIT repositoryChanged();
    if (!m_repos.isEmpty())
        openLinkedRepository(m_repos.first());
}

void CodeWorkspace::setRepos(QList<CodeRepoLink> repos)
{
    if (repos == m_repos)
        return;
    m_repos = std::move(repos);
    Q_EMIT reposChanged();
}

void CodeWorkspace::closeRepository()
{
    dropTabs();
    Q_EMIT tabsChanged();
    Q_EMIT selectedPathChanged();
    m_checkoutScan.close();
    m_checkout.reset();
    setProblem(std::nullopt);
    setRepository(m_repoID, std::nullopt);
}
