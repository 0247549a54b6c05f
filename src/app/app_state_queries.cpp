/*
 * Answers what the window is showing from the state of its parts, and makes the moves that depend
 * on those answers. Opening a change or the changes view also sets the open project, so the page
 * under it is there when it closes.
 */
#include "app/app_state.h"

#include "model/project.h"

bool AppState::hasOpenModal() const
{
    // A task edited in place, the branch of the change modal and the quick
    // looks at projects are not modals of their own.
    return m_modals.creating() || m_modals.taskModalID() || m_modals.editingProjectID() ||
           m_modals.finishingProjectID() || m_modals.repoPickerProjectID() || m_branchModals.openingChangeProjectID() ||
           m_looks.webPage() || m_branchModals.deletingBranches() || m_branchModals.deletingWorktrees() ||
           m_codeRequests.pendingCodeLink();
}

std::optional<QUuid> AppState::focusedProjectID() const
{
    // A project being peeked at goes before the page open beneath it.
    return m_looks.peekProjectID() ? m_looks.peekProjectID() : m_place.openProjectID();
}

bool AppState::newMakesTask() const
{
    // The week view makes tasks even when no project is in focus.
    return focusedProjectID() || m_place.benchView() == BenchView::week;
}

bool AppState::showsGateOrChanges() const
{
    return m_gate.showsGate() || m_place.changesProjectID();
}

bool AppState::isOnProjectPage() const
{
    // The open project alone isn't enough, since it stays set beneath a gate or changes view.
    return m_place.openProjectID() && !showsGateOrChanges();
}

void AppState::startNew()
{
    m_modals.setCreating(newMakesTask() ? BenchModals::Creating::task : BenchModals::Creating::project);
}

void AppState::closeProject()
{
    closeModals();
    m_place.setOpenProjectID(std::nullopt);
    m_place.setBenchSection(BenchSection::planning);
}

void AppState::openChanges(const Project& project)
{
    closeModals();
    m_place.setOpenProjectID(project.id());
    m_place.setChangesProjectID(project.id());
}

void AppState::openClosedChange(const Project& project, const ClosedChange& change)
{
    closeModals();
    m_place.setOpenProjectID(project.id());
    m_gate.setGateProjectID(project.id());
    m_gate.setGateClosedChange(change);
}

void AppState::closeGate()
{
    // Goes back to where the gate was opened from; with no history, only the gate closes and the
    // place stays.
    if (std::optional<BenchLocation> previous = m_navigation.popHistory()) {
        restore(*previous);
        return;
    }
    m_gate.close();
}
