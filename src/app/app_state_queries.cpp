#include "app/app_state.h"

#include "model/project.h"

bool AppState::hasOpenModal() const
{
    // A task edited in place, the branch of the change modal and the quick
    // looks are not modals of their own.
    return m_creating || m_taskModalID || m_editingProjectID || m_finishingProjectID || m_repoPickerProjectID ||
           m_openingChangeProjectID || m_webPage || m_deletingBranches || m_deletingWorktrees || m_pendingCodeLink;
}

std::optional<QUuid> AppState::focusedProjectID() const
{
    return m_peekProjectID ? m_peekProjectID : m_openProjectID;
}

bool AppState::newMakesTask() const
{
    return focusedProjectID() || m_benchView == BenchView::week;
}

bool AppState::showsGate() const
{
    return m_gateProjectID.has_value();
}

bool AppState::showsGateOrChanges() const
{
    return showsGate() || m_changesProjectID;
}

bool AppState::isOnProjectPage() const
{
    return m_openProjectID && !showsGateOrChanges();
}

void AppState::startNew()
{
    setCreating(newMakesTask() ? Creating::task : Creating::project);
}

void AppState::newTask(std::optional<QDateTime> day)
{
    setCreatingForDay(std::move(day));
    setCreating(Creating::task);
}

void AppState::newProject()
{
    setCreatingForDay(std::nullopt);
    setCreating(Creating::project);
}

void AppState::closeProject()
{
    closeModals();
    setOpenProjectID(std::nullopt);
    setBenchSection(BenchSection::planning);
}

void AppState::openChanges(const Project& project)
{
    closeModals();
    setOpenProjectID(project.id());
    setChangesProjectID(project.id());
}

void AppState::openClosedChange(const Project& project, const ClosedChange& change)
{
    closeModals();
    setOpenProjectID(project.id());
    setGateProjectID(project.id());
    setGateClosedChange(change);
}

void AppState::closeGate()
{
    if (std::optional<Location> previous = popHistory()) {
        restore(*previous);
        return;
    }
    setGateProjectID(std::nullopt);
    setGatePullRequestNodeID(std::nullopt);
    setGateClosedChange(std::nullopt);
}
