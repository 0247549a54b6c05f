#pragma once

#include "agents/handed_agent.h"
#include "codeview/code_view.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class CodeWorkspace;
class Project;
class QWidget;

// One bench window's code section: its workspace, made the first time the
// section shows or a request needs it, and its view, kept while the window
// lives so that coming back to the section is quick and finds it as it was.
// The workspace remembers its repository in the window's memory, keeps its
// drafts in the app's data folder, asks its questions in the app's alerts and
// opens files that lead outside a checkout in windows of their own.
class BenchCodeSection : public QObject {
    Q_OBJECT

public:
    // `window` is what the questions stand over.
    BenchCodeSection(AppState& state, QWidget& window, QObject* parent = nullptr);
    ~BenchCodeSection() override;

    bool isMade() const { return m_workspace != nullptr; }
    CodeWorkspace& workspace();
    CodeView& view();
    // The view when it was made; none before.
    CodeView* madeView() const { return m_view; }

    // The window the section is in.
    QWidget* window() const;

    // Opens Settings ▸ Connections, where the view's notices lead.
    void setOpenConnections(std::function<void()> openConnections);

    // The bench's projects, handed on to the view once there is one.
    void setProjects(const QList<Project*>& projects);

Q_SIGNALS:
    // The workspace opened or closed a repository.
    void repositoryChanged();

private:
    // Looks for clones of the projects' repositories when their set changed.
    void findClones();
    // The app's chats and the pane's choice of them, for a task or a draft.
    HandedAgent::Chat chat() const;

    AppState& m_state;
    QWidget& m_window;
    QList<Project*> m_projects;
    std::function<void()> m_openConnections;
    std::unique_ptr<CodeWorkspace> m_workspace;
    QPointer<CodeView> m_view;
    std::optional<QSet<QString>> m_searched;
};
