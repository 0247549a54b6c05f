#pragma once

#include "code/workspace/code_repo_link.h"
#include "code/workspace/discovered_clone.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

class Defaults;
class GitRepository;

// Clones on this computer of the repositories the bench knows that are not
// linked yet, looked for off the interface thread; a newer look cancels the
// one running.
class CloneDiscovery : public QObject {
    Q_OBJECT

public:
    explicit CloneDiscovery(QObject* parent = nullptr);
    ~CloneDiscovery() override;

    // Looks for clones of these repository paths in the usual folders of the
    // home folder and beside the `linked` repositories, which are themselves
    // never offered.
    void discover(const QSet<QString>& remotes, const QList<CodeRepoLink>& linked);
    // Looks again for the repository paths of the last look; the linked
    // repositories changed. Clones now linked are offered no more at once.
    void rediscover(const QList<CodeRepoLink>& linked);
    const QList<DiscoveredClone>& discovered() const { return m_discovered; }
    bool isDiscovering() const { return m_discovering.has_value(); }

    // The walk behind `discover`: candidates are folders holding ".git" one
    // or two levels below each root. Reads the disk only; stops early once
    // `stop` is requested.
    static QList<DiscoveredClone> findClones(const QStringList& roots, const QSet<QString>& remotes,
                                             const QSet<QString>& known, std::stop_token stop = {});
    // The folders a walk goes into: not hidden, not "node_modules".
    static QStringList subfolders(const QString& folder);
    // The repository path of the repository's "origin"; absent without one.
    static std::optional<QString> originPath(const GitRepository& repository);
    // Among the linked repositories stored in `defaults` (shared by every
    // window, whether or not it shows the code section), the main working
    // tree of the first one whose "origin" is the repository `remotePath`
    // (owner/repo, any case). Reads git's files only, so it is cheap enough
    // for the interface thread.
    static std::optional<QString> localClone(const Defaults& defaults, const QString& remotePath);
    // Like `localClone`, the first checkout (the main working tree or a
    // linked worktree) whose HEAD is `branch`.
    static std::optional<QString> checkoutOnBranch(const Defaults& defaults, const QString& remotePath,
                                                   const QString& branch);

Q_SIGNALS:
    void discoveredChanged();

private:
    void setDiscovered(QList<DiscoveredClone> clones);

    QList<DiscoveredClone> m_discovered;
    // Stops the running discovery's walk; its result is dropped.
    std::optional<std::stop_source> m_discovering;
    QSet<QString> m_lastRemotes;
};
