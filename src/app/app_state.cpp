/*
 * Carries out the window's moves that touch several parts of its state at once. The moves to a
 * section, a gate or a remembered location first close the modals, then write the new place, so
 * nothing opened over the old page stays on the new one.
 */
#include "app/app_state.h"

#include "app/app_wide.h"
#include "model/project.h"
#include "model/pull_request_cache.h"

AppState::AppState(AppWide& wide, std::optional<WindowMemory> memory, std::optional<BenchWindow::Seed> seed,
                   QObject* parent)
    : QObject(parent), m_wide(wide), m_place(wide.defaults(), std::move(memory), seed)
{}

AppState::~AppState() = default;

Defaults& AppState::defaults() const
{
    return m_wide.defaults();
}

QList<QObject*> AppState::parts()
{
    return {&m_place,  &m_gate, &m_navigation,        &m_modals,       &m_branchModals, &m_looks,
            &m_search, &m_week, &m_dashboardRequests, &m_codeRequests, &m_handover,     &m_drag};
}

// The modals are closed here because a location covers only the place and the gate.
void AppState::restore(const BenchLocation& location)
{
    closeModals();
    m_navigation.restore(location);
}

void AppState::closeModals()
{
    m_modals.close();
    m_branchModals.close();
    m_looks.close();
    // Moving on answers a waiting link confirmation with no.
    m_codeRequests.setPendingCodeLink(std::nullopt);
}

// The gate, changes view and project page are cleared before the section is set.
void AppState::openSection(BenchSection section)
{
    closeModals();
    m_gate.close();
    m_place.setChangesProjectID(std::nullopt);
    m_place.setOpenProjectID(std::nullopt);
    m_place.setBenchSection(section);
}

void AppState::openGate(const Project& project, const PullRequestCache& request)
{
    closeModals();
    m_place.setOpenProjectID(project.id());
    m_gate.setGateProjectID(project.id());
    m_gate.setGatePullRequestNodeID(request.nodeID());
    // A gate shows either a cached request or a closed change, so the other is cleared.
    m_gate.setGateClosedChange(std::nullopt);
}

void AppState::focusProject(const QString& projectName, const QUuid& packageID)
{
    m_dashboardRequests.setProjectFocus(DashboardRequests::ProjectFocus{projectName, packageID});
    m_place.setTavrinTab(TavrinTab::projects);
}

#include "moc_app_state.cpp"
