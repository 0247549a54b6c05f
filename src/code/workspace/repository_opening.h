#pragma once

#include "code/workspace/code_repo_link.h"
#include "code/workspace/code_window_memory.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class CheckoutSwitch;
class CloneDiscovery;
class Defaults;
class Project;
class RepoLinks;
class RepositoryCheckouts;
class WorkspaceMessages;

// Which linked repository a window shows: linking and opening one, the one
// it opens first, and closing it when its link goes.
class RepositoryOpening : public QObject {
    Q_OBJECT

public:
    struct Parts {
        Defaults& defaults;
        RepoLinks& links;
        CloneDiscovery& clones;
        RepositoryCheckouts& checkouts;
        WorkspaceMessages& messages;
        CheckoutSwitch& checkoutSwitch;
    };
    // Every part outlives the opening.
    explicit RepositoryOpening(Parts parts, QObject* parent = nullptr);

    // The window's own memory; set by the window that owns the workspace.
    CodeWindowMemory memory;
    // Asks for a folder with the prompt and message given, answering the
    // folder chosen or none for a cancel; set by the window. Nothing is asked
    // without it.
    std::function<std::optional<QString>(const QString& prompt, const QString& message)> chooseFolder;

    // The link of the open repository.
    std::optional<CodeRepoLink> currentRepo() const;
    // Links the repository at `folder` (or finds its link by its path) and
    // opens it; a folder that is no repository sets the problem. A new link's
    // folder joins the desktop's recent files.
    void addRepository(const QString& folder);
    // "Add a Repository…": asks for a repository's folder and adds it.
    void chooseRepository();
    // Opens a linked repository in this window and remembers it for the
    // window and the app. Dirty tabs are saved first; at the first that
    // cannot be, that tab is selected and nothing changes (false).
    bool openLinkedRepository(CodeRepoLink link);
    // Opens the link of the repository at `folder`, the same folder by
    // another path included, else links it.
    void openOrLink(const QString& folder);
    // With no repository open, opens the one this window remembers, else the
    // one opened last anywhere, else the first.
    void selectRepository();
    // Tears down the open repository's tabs, scan, checkouts and watcher;
    // its id stays. Unsaved tabs are not saved here.
    void closeRepository();

    // The first of `projects` (not deleted) whose repository is the open
    // one.
    Project* currentProject(const QList<Project*>& projects);
    // The same for any linked repository.
    Project* projectOf(const CodeRepoLink& link, const QList<Project*>& projects);
    // Looks for clones of these repository paths that are not linked, in the
    // usual folders of the home folder and beside the linked repositories.
    void discoverClones(const QSet<QString>& remotes);

private:
    // Clone discovery learns the links; an open repository that was
    // unlinked closes and the first link left opens.
    void linksChanged();
    void openRepositoryFolder(const QString& folder, const std::optional<QString>& remembered);

    Parts m_parts;
};
