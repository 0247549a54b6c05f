/*
 * Derives from the window's state which modals should be on screen, as a list in stacking order.
 * shown() resolves the stored ids to live objects and leaves out those whose target is gone.
 * clearVanished() uses that same list to reset the state behind each slot left out, so both agree
 * on what counts as gone. isUnderModal() only looks at whether the state asks for a modal, without
 * resolving anything.
 */
#include "bench/modal_slots.h"

#include "app/app_state.h"
#include "bench/section_choice.h"
#include "model/project.h"
#include "model/project_task.h"

#include <algorithm>

namespace {

// A project that a quick look may show: found, and not deleted meanwhile.
Project* liveProject(const std::optional<QUuid>& id, const QList<Project*>& projects)
{
    // No id means nothing was asked for; an id that matches no project, or only a deleted one,
    // gives the same null, so callers need not tell the cases apart.
    if (!id)
        return nullptr;
    const auto found = std::ranges::find_if(
        projects, [&id](const Project* project) { return project->id() == *id && !project->isDeleted(); });
    return found == projects.end() ? nullptr : *found;
}

std::optional<ModalSlots::Shown> taskModal(const std::optional<QUuid>& id, const QList<Project*>& projects)
{
    if (!id)
        return std::nullopt;
    // Only the task's id is stored, so its project is found by searching the live tasks of each; a
    // task that is no longer live gives no modal.
    for (Project* project : projects)
        for (ProjectTask* task : project->liveTasks())
            if (task->id() == *id)
                return ModalSlots::Shown{.slot = ModalSlots::Slot::taskModal, .project = project, .task = task};
    return std::nullopt;
}

} // namespace

// The order of the appends is the stacking order, since the layer raises its modals in list order:
// a browser page lies over everything, and a task modal over the peek it was opened from. Each
// slot is appended at most once.
QList<ModalSlots::Shown> ModalSlots::shown(const AppState& state, const QList<Project*>& projects,
                                           CodeRepository repository)
{
    QList<Shown> shown;
    // A null project drops the slot, which lets the calls below pass on a lookup's result
    // unchecked.
    const auto addProject = [&shown](Slot slot, Project* project) {
        if (project)
            shown.append({.slot = slot, .project = project});
    };
    addProject(Slot::projectPeek, liveProject(state.looks().peekProjectID(), projects));
    addProject(Slot::stackPeek, liveProject(state.looks().stackPeekProjectID(), projects));
    if (const auto creating = state.modals().creating()) {
        switch (*creating) {
        case BenchModals::Creating::project:
            shown.append({.slot = Slot::creating});
            break;
        case BenchModals::Creating::task:
            // Appended directly and not through addProject, so that a new task still gets its
            // modal when there is no focused project.
            shown.append({.slot = Slot::creating, .project = liveProject(state.focusedProjectID(), projects)});
            break;
        }
    }
    addProject(Slot::projectEditor, SectionChoice::projectFor(state.modals().editingProjectID(), projects));
    if (const auto task = taskModal(state.modals().taskModalID(), projects))
        shown.append(*task);
    addProject(Slot::repoPicker, SectionChoice::projectFor(state.modals().repoPickerProjectID(), projects));
    addProject(Slot::newChange, SectionChoice::projectFor(state.branchModals().openingChangeProjectID(), projects));
    // The flags alone are not enough: the two dialogs work on the code section's repository, so
    // without an open one they are left out even when set.
    if (repository == CodeRepository::open) {
        if (state.branchModals().deletingBranches())
            shown.append({.slot = Slot::deleteBranches});
        if (state.branchModals().deletingWorktrees())
            shown.append({.slot = Slot::deleteWorktrees});
    }
    addProject(Slot::closingNote, SectionChoice::projectFor(state.modals().finishingProjectID(), projects));
    if (state.looks().webPage())
        shown.append({.slot = Slot::browser});
    return shown;
}

// Tests the raw state: an id whose project has vanished still counts here until clearVanished()
// resets it. A new slot has to be added to this list as well as to shown().
bool ModalSlots::isUnderModal(const AppState& state)
{
    return state.looks().peekProjectID() || state.looks().stackPeekProjectID() || state.modals().creating() ||
           state.modals().editingProjectID() || state.modals().taskModalID() || state.modals().repoPickerProjectID() ||
           state.branchModals().openingChangeProjectID() || state.modals().finishingProjectID() ||
           state.looks().webPage() || state.branchModals().deletingBranches() ||
           state.branchModals().deletingWorktrees();
}

// Resets the state of slots that resolve to nothing. If a project is deleted while its editor is
// open, shown() drops the editor and its id is cleared here, so the modal cannot come back should
// the project return. Creating and browser are absent because shown() lists them whenever their
// state is set.
void ModalSlots::clearVanished(AppState& state, const QList<Project*>& projects, CodeRepository repository)
{
    // Taken once before any reset, so clearing one slot cannot affect the test for the next.
    const QList<Shown> showing = shown(state, projects, repository);
    const auto shows = [&showing](Slot slot) {
        return std::ranges::any_of(showing, [slot](const Shown& shown) { return shown.slot == slot; });
    };
    if (!shows(Slot::projectPeek))
        state.looks().setPeekProjectID(std::nullopt);
    if (!shows(Slot::stackPeek))
        state.looks().setStackPeekProjectID(std::nullopt);
    if (!shows(Slot::projectEditor))
        state.modals().setEditingProjectID(std::nullopt);
    if (!shows(Slot::taskModal))
        state.modals().setTaskModalID(std::nullopt);
    if (!shows(Slot::repoPicker))
        state.modals().setRepoPickerProjectID(std::nullopt);
    if (!shows(Slot::newChange))
        state.branchModals().setOpeningChangeProjectID(std::nullopt);
    // Also covers the repository being closed: the flag is dropped, so opening another one does
    // not bring up a delete dialog asked for earlier.
    if (!shows(Slot::deleteBranches))
        state.branchModals().setDeletingBranches(false);
    if (!shows(Slot::deleteWorktrees))
        state.branchModals().setDeletingWorktrees(false);
    if (!shows(Slot::closingNote))
        state.modals().setFinishingProjectID(std::nullopt);
}
