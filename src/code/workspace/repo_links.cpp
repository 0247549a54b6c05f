/*
 * Holds the linked repositories in memory and mirrors them to the defaults. The methods that
 * change the list build a new one and hand it to `replace`, which stores and tells only when
 * something differs. A change of the stored value comes back through `reload`, which tells but
 * does not store, so windows do not answer each other's stores.
 */
#include "code/workspace/repo_links.h"

#include "code/workspace/clone_discovery.h"
#include "code/workspace/file_path.h"
#include "git/git_repository.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/name_order.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

RepoLinks::RepoLinks(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults),
      m_links(CodeRepoLink::decodeList(m_defaults.dataValue(DefaultsKeys::codeRepos).value_or(QByteArray())))
{
    // Queued, so the list is read from the event loop, after the code that stored the value has
    // returned.
    connect(
        &m_defaults, &Defaults::changed, this,
        [this](const QString& key) {
            if (key == DefaultsKeys::codeRepos)
                reload();
        },
        Qt::QueuedConnection);
}

std::optional<CodeRepoLink> RepoLinks::find(const QUuid& id) const
{
    const auto found = std::ranges::find(m_links, id, &CodeRepoLink::id);
    if (found == m_links.cend())
        return std::nullopt;
    return *found;
}

CodeRepoLink RepoLinks::add(const QString& path)
{
    // On this platform a folder is reached again through its path.
    const CodeRepoLink link{QUuid::createUuid(), QFileInfo(path).fileName(), path, FilePath::bytes(path)};
    QList<CodeRepoLink> links = m_links;
    links.append(link);
    const NameOrder order;
    // A stable sort over a list with the new link last: links whose names compare equal keep their
    // order, and the new one follows them.
    std::ranges::stable_sort(links,
                             [&](const CodeRepoLink& a, const CodeRepoLink& b) { return order(a.name, b.name); });
    replace(std::move(links));
    return link;
}

void RepoLinks::remove(const QUuid& id)
{
    QList<CodeRepoLink> links = m_links;
    links.removeIf([&](const CodeRepoLink& link) { return link.id == id; });
    replace(std::move(links));
}

// An id that is not linked leaves the copy equal to the list, so nothing is stored or told.
void RepoLinks::setBookmark(const QUuid& id, const QByteArray& bookmark)
{
    QList<CodeRepoLink> links = m_links;
    for (CodeRepoLink& each : links) {
        if (each.id == id)
            each.bookmark = bookmark;
    }
    replace(std::move(links));
}

std::optional<QString> RepoLinks::remotePath(const CodeRepoLink& link)
{
    if (const auto cached = m_remotePaths.constFind(link.id); cached != m_remotePaths.cend())
        return *cached;
    const auto repository = GitRepository::open(link.path);
    const std::optional<QString> path = repository ? CloneDiscovery::originPath(**repository) : std::nullopt;
    // An absent path is remembered too, so a folder that does not open or has no origin is not
    // opened again for each question.
    m_remotePaths.insert(link.id, path);
    return path;
}

void RepoLinks::replace(QList<CodeRepoLink> links)
{
    if (links == m_links)
        return;
    // Set before the store, so the reload that the store sets off finds equal lists and stops.
    m_links = std::move(links);
    m_defaults.setData(DefaultsKeys::codeRepos, CodeRepoLink::encodeList(m_links));
    Q_EMIT changed();
}

void RepoLinks::reload()
{
    const std::optional<QByteArray> data = m_defaults.dataValue(DefaultsKeys::codeRepos);
    // A missing value or one that is not a JSON array leaves the current links in place; an empty
    // array passes and is decoded.
    if (!data || !QJsonDocument::fromJson(*data).isArray())
        return;
    QList<CodeRepoLink> links = CodeRepoLink::decodeList(*data);
    if (links == m_links)
        return;
    m_links = std::move(links);
    Q_EMIT changed();
}

#include "moc_repo_links.cpp"
