/*
 * Walks folders of the disk in the background for git clones whose origin is among the wanted
 * repository paths, and answers which linked checkout belongs to a repository. A look gathers its
 * roots on the calling thread, runs the static walk on copies of its inputs, and hands the result
 * back to be stored and announced. One stop source ties a walk to its callback, so a replaced look
 * can neither finish its walk nor overwrite the newer list. The lookups by origin share one
 * helper, which reads the stored links and not the discovered clones.
 */
#include "code/workspace/clone_discovery.h"

#include "git/git_repository.h"
#include "platform/background_work.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/name_order.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// The usual folders for clones in the home folder, searched first.
const QStringList cloneFolders{QStringLiteral("Developer"), QStringLiteral("Projects"), QStringLiteral("code"),
                               QStringLiteral("src"),       QStringLiteral("Work"),     QStringLiteral("Documents")};

// The one form in which folders are compared: absolute, without "..", doubled or trailing slashes.
// "/home/a/src/../src/x/" and "/home/a/src/x" become equal, but symbolic links are not resolved.
QString discoveryPath(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The folders of the linked repositories, never offered as clones.
QSet<QString> linkedFolders(const QList<CodeRepoLink>& linked)
{
    QSet<QString> folders;
    for (const CodeRepoLink& link : linked)
        folders.insert(discoveryPath(link.path));
    return folders;
}

// Tests for existence, not for a directory, because in a linked worktree ".git" is a file.
bool holdsGit(const QString& folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/.git"));
}

// The first checkout that `pick` takes, of the stored linked repositories
// whose origin is `remotePath`.
std::optional<QString> findCheckout(const Defaults& defaults, const QString& remotePath,
                                    const std::function<bool(const GitRepository::Worktree&)>& pick)
{
    // Only this side is lowered, so a match relies on `originPath` giving lower case.
    const QString wanted = remotePath.toLower();
    const QList<CodeRepoLink> links =
        CodeRepoLink::decodeList(defaults.dataValue(DefaultsKeys::codeRepos).value_or(QByteArray()));
    // The links come sorted by name, which decides who is first. When no checkout of a matching
    // repository is picked, the next link with the same origin still gets its turn.
    for (const CodeRepoLink& link : links) {
        const auto repository = GitRepository::open(link.path);
        if (!repository || CloneDiscovery::originPath(**repository) != wanted)
            continue;
        for (const GitRepository::Worktree& worktree : (*repository)->worktrees()) {
            if (pick(worktree))
                return worktree.path;
        }
    }
    return std::nullopt;
}

} // namespace

CloneDiscovery::CloneDiscovery(QObject* parent) : QObject(parent) {}

// Asks the walk to stop but does not wait for it: the walk works on its own copies through a
// static method and does not touch this object.
CloneDiscovery::~CloneDiscovery()
{
    if (m_discovering)
        m_discovering->request_stop();
}

void CloneDiscovery::discover(const QSet<QString>& remotes, const QList<CodeRepoLink>& linked)
{
    m_lastRemotes = remotes;
    if (m_discovering) {
        m_discovering->request_stop();
        m_discovering.reset();
    }
    // Comes after the cancelling above, so that an empty set also ends a running walk; otherwise
    // that walk would later fill the list just emptied.
    if (remotes.isEmpty()) {
        setDiscovered({});
        return;
    }
    QStringList roots;
    for (const QString& name : cloneFolders)
        roots.append(QDir::home().filePath(name));
    // The parent of each link is a root: "/home/a/work/app" adds "/home/a/work", where its
    // neighbours lie. Roots may repeat or overlap; the walk skips paths it has seen.
    for (const CodeRepoLink& link : linked)
        roots.append(QFileInfo(discoveryPath(link.path)).path());
    const QSet<QString> known = linkedFolders(linked);
    // Copies of a stop source share one state, so a request through the member reaches both the
    // walk's token and the callback's copy, even after the member is reset.
    const std::stop_source source;
    m_discovering = source;
    runInBackground(
        this, [roots, remotes, known, stop = source.get_token()] { return findClones(roots, remotes, known, stop); },
        [this, source](QList<DiscoveredClone> found) {
            // A newer discovery stopped this one; its result is stale.
            if (source.stop_requested())
                return;
            // Reset before the list is set, so that listeners to the signal find `isDiscovering`
            // false.
            m_discovering.reset();
            setDiscovered(std::move(found));
        });
}

void CloneDiscovery::rediscover(const QList<CodeRepoLink>& linked)
{
    // A clone that is linked now goes from the list at once, not when the
    // walk ends.
    const QSet<QString> known = linkedFolders(linked);
    QList<DiscoveredClone> clones = m_discovered;
    clones.removeIf([&](const DiscoveredClone& clone) { return known.contains(discoveryPath(clone.folder)); });
    setDiscovered(std::move(clones));
    // `remotes` is then a reference to the very member that `discover` assigns first; the
    // self-assignment leaves the set as it was.
    discover(m_lastRemotes, linked);
}

void CloneDiscovery::setDiscovered(QList<DiscoveredClone> clones)
{
    if (clones == m_discovered)
        return;
    m_discovered = std::move(clones);
    Q_EMIT discoveredChanged();
}

QList<DiscoveredClone> CloneDiscovery::findClones(const QStringList& roots, const QSet<QString>& remotes,
                                                  const QSet<QString>& known, std::stop_token stop)
{
    QSet<QString> seen;
    QList<DiscoveredClone> found;
    // A std::function and not auto, since the lambda calls itself for a worktree's main checkout.
    const std::function<void(const QString&)> examine = [&](const QString& candidate) {
        const QString path = discoveryPath(candidate);
        if (seen.contains(path))
            return;
        // Recorded before the repository is opened, so each path is examined once, whichever root
        // or worktree leads to it.
        seen.insert(path);
        if (known.contains(path))
            return;
        const auto repository = GitRepository::open(path);
        if (!repository)
            return;
        // A linked worktree (an agent's, say) comes with its main checkout:
        // that is what is offered, once, unless it is linked already.
        if (QFileInfo(path + QStringLiteral("/.git")).isFile()) {
            const QList<GitRepository::Worktree> worktrees = (*repository)->worktrees();
            const auto main = std::ranges::find_if(worktrees, &GitRepository::Worktree::isMain);
            // The main checkout may lie outside the roots and is still offered. With worktrees
            // "src/app-a" and "src/app-b" of "/data/app", the first leads to "/data/app" and the
            // second finds it already seen.
            if (main != worktrees.end() && discoveryPath(main->path) != path)
                examine(main->path);
            return;
        }
        const std::optional<QString> key = originPath(**repository);
        if (key && remotes.contains(*key))
            found.append({path, *key});
    };
    // Two levels below each root at most, and never below a candidate.
    for (const QString& root : roots) {
        // With the root "code", "code/app" and "code/org/app" are reached, "code/org/team/app" is
        // not. A stop is noticed between first-level folders and gives an empty list, not a
        // partial one.
        for (const QString& folder : subfolders(root)) {
            if (stop.stop_requested())
                return {};
            if (holdsGit(folder)) {
                examine(folder);
                continue;
            }
            for (const QString& inner : subfolders(folder)) {
                if (holdsGit(inner))
                    examine(inner);
            }
        }
    }
    // The folders are read unsorted, so the order is made here from the last part of each path;
    // clones with equal names keep the order of the walk.
    const NameOrder order;
    std::ranges::stable_sort(found, [&](const DiscoveredClone& a, const DiscoveredClone& b) {
        return order(QFileInfo(a.folder).fileName(), QFileInfo(b.folder).fileName());
    });
    return found;
}

QStringList CloneDiscovery::subfolders(const QString& folder)
{
    QStringList folders;
    // Hidden folders stay out because QDir::Hidden is not asked for. Leaving out symbolic links
    // keeps the walk from straying outside its roots. A missing folder gives no entries, so roots
    // need no check beforehand.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() != u"node_modules")
            folders.append(entry.filePath());
    }
    return folders;
}

std::optional<QString> CloneDiscovery::originPath(const GitRepository& repository)
{
    const std::optional<QString> url = repository.remoteURL(QStringLiteral("origin"));
    // Absent in two cases: there is no "origin", or its URL yields no repository path.
    return url ? GitRepository::remotePath(*url) : std::nullopt;
}

std::optional<QString> CloneDiscovery::localClone(const Defaults& defaults, const QString& remotePath)
{
    return findCheckout(defaults, remotePath, [](const GitRepository::Worktree& worktree) { return worktree.isMain; });
}

std::optional<QString> CloneDiscovery::checkoutOnBranch(const Defaults& defaults, const QString& remotePath,
                                                        const QString& branch)
{
    return findCheckout(defaults, remotePath,
                        [&](const GitRepository::Worktree& worktree) { return worktree.branch == branch; });
}

#include "moc_clone_discovery.cpp"
