#pragma once

#include "code/workspace/branch_choice.h"
#include "ui/kit_widget.h"

#include <QList>

#include <optional>

class AppState;
class CodeWorkspace;
class LinkIcon;
class LocationButton;
class ModelContext;
class Project;
class ProjectTask;
class QMenu;

// The strip in a bench window's top row that tells which repository, branch
// and worktree the code section shows and changes them: the repository menu
// and, while a repository is open, the branch menu. Every title and entry is
// read afresh from the workspace, the projects and the window state; the
// work is the workspace's, and what fails shows in its notice.
class CodeLocationPicker : public KitWidget {
    Q_OBJECT

public:
    // Local branches and origin's listed in the branch menu, at most.
    static constexpr qsizetype localLimit = 30;
    static constexpr qsizetype remoteLimit = 20;

    CodeLocationPicker(CodeWorkspace& workspace, ModelContext& context, AppState& state, QWidget* parent = nullptr);

    // The bench's projects, to find the repository's and to title clones.
    void setProjects(const QList<Project*>& projects);

    LocationButton* repositoryButton() const { return m_repository; }
    LocationButton* branchButton() const { return m_branch; }
    // The links to the branch's task and to the project's stack and board.
    LinkIcon* taskLink() const { return m_taskLink; }
    LinkIcon* stackLink() const { return m_stackLink; }
    LinkIcon* boardLink() const { return m_boardLink; }
    BranchChoice& choice() { return m_choice; }
    // The menus as the buttons open them, made afresh.
    QMenu* repositoryMenu(QWidget* parent);
    QMenu* branchMenu(QWidget* parent);

private:
    // Asks for a new branch's name with the message given; none for Cancel.
    std::optional<QString> askBranchName(const QString& message);
    // Asks whether to switch a checkout an agent works in.
    BranchChoice::Answer confirmSwitch(const BranchChoice::Pending& pending);
    void refresh();
    // The project the open repository belongs to.
    Project* linkedProject();
    // The first of the project's tasks on the branch of the checkout shown.
    ProjectTask* branchTask(const Project& project) const;
    QString worktreeTitle(const QString& folder) const;
    void askPending();

    CodeWorkspace& m_workspace;
    AppState& m_state;
    BranchChoice m_choice;
    QList<Project*> m_projects;
    LocationButton* m_repository;
    LocationButton* m_branch;
    LinkIcon* m_taskLink;
    LinkIcon* m_stackLink;
    LinkIcon* m_boardLink;
};
