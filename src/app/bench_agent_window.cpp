#include "app/bench_agent_window.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/tavrin_link.h"
#include "model/project.h"
#include "model/project_task.h"

const ServiceWatch& BenchAgentWindow::serviceWatch() const
{
    return m_state.wide().serviceWatch();
}

void BenchAgentWindow::handOver(Project& project, ProjectTask& task)
{
    // The agent asked for it: no notice in the window, the status line says
    // when the branch is being named.
    m_state.startHandover(project, task, AppState::Notice::quiet, AppState::AgentView::terminal);
}

void BenchAgentWindow::showTask(const ProjectTask& task)
{
    m_state.openLink(TavrinLink::task(task.id()));
}

void BenchAgentWindow::showChange(const Project& project, const PullRequestCache& change)
{
    m_state.openSection(BenchSection::planning);
    m_state.openGate(project, change);
}

void BenchAgentWindow::showProject(const Project& project)
{
    m_state.openSection(BenchSection::planning);
    m_state.closeModals();
    m_state.place().setOpenProjectID(project.id());
}

void BenchAgentWindow::showView(View view)
{
    // The setters of the view and the tab remember them even when unchanged.
    switch (view) {
    case View::board:
    case View::list:
    case View::week:
        m_state.openSection(BenchSection::planning);
        m_state.place().setBenchView(view == View::board  ? BenchView::board
                                     : view == View::list ? BenchView::list
                                                          : BenchView::week);
        return;
    case View::projects:
    case View::packages:
    case View::services:
        m_state.openSection(BenchSection::dashboard);
        m_state.place().setTavrinTab(view == View::projects   ? TavrinTab::projects
                                     : view == View::packages ? TavrinTab::packages
                                                              : TavrinTab::services);
        return;
    case View::stack:
        m_state.openSection(BenchSection::dashboard);
        return;
    case View::code:
        m_state.openSection(BenchSection::code);
        return;
    }
}
