#include "codeview/code_upkeep.h"

#include "code/workspace/agent_signal.h"
#include "code/workspace/code_workspace.h"
#include "model/project.h"
#include "model/project_task.h"

#include <QGuiApplication>
#include <QWindow>

CodeUpkeep::CodeUpkeep(CodeWorkspace& workspace, Options options, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_options(std::move(options))
{
    if (!m_options.isOnScreen)
        m_options.isOnScreen = &CodeUpkeep::anyWindowOnScreen;
    if (!m_options.readStatus)
        m_options.readStatus = [this](const std::optional<QString>& checkout) { m_workspace.git().read(checkout); };
    m_status.setInterval(m_options.statusPace);
    connect(&m_status, &QTimer::timeout, this, [this] {
        // A section in a hidden window keeps reading while another window of
        // the app is on screen.
        if (m_options.isOnScreen())
            readStatus();
    });
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &CodeUpkeep::scanChanged);
    connect(&m_workspace, &CodeWorkspace::repositoryChanged, this, &CodeUpkeep::storeBriefing);
}

bool CodeUpkeep::anyWindowOnScreen()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::ranges::any_of(windows, [](const QWindow* window) { return window->isVisible() && window->isExposed(); });
}

void CodeUpkeep::appeared()
{
    if (m_shown)
        return;
    m_shown = true;
    m_workspace.repositories().selectRepository();
    m_workspace.startPolling();
    readStatus();
    m_status.start();
    storeBriefing();
}

void CodeUpkeep::disappeared()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_workspace.stopPolling();
    m_status.stop();
}

void CodeUpkeep::setProjects(const QList<Project*>& projects)
{
    m_projects = projects;
    storeBriefing();
}

void CodeUpkeep::readStatus()
{
    m_readCheckout = m_workspace.checkout();
    m_options.readStatus(m_workspace.checkout());
}

void CodeUpkeep::scanChanged()
{
    storeBriefing();
    if (!m_shown)
        return;
    // A new checkout starts the 15 seconds again.
    if (m_workspace.checkout() != m_readCheckout)
        m_status.start();
    readStatus();
}

void CodeUpkeep::storeBriefing()
{
    if (m_shown)
        m_workspace.setBriefing(briefingText(m_workspace, m_projects));
}

std::optional<QString> CodeUpkeep::briefingText(CodeWorkspace& workspace, const QList<Project*>& projects)
{
    const Project* project = workspace.repositories().currentProject(projects);
    if (!project)
        return std::nullopt;
    const std::optional<QString> branch = workspace.currentWorktree();
    const ProjectTask* task = nullptr;
    if (branch) {
        const QList<ProjectTask*> tasks = project->liveTasks();
        const auto onBranch =
            std::ranges::find_if(tasks, [&](const ProjectTask* each) { return each->branchName() == *branch; });
        if (onBranch != tasks.cend())
            task = *onBranch;
    }
    return AgentSignal::projectContext(*project, task, branch);
}

#include "moc_code_upkeep.cpp"
