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
    for (Project* project : projects)
        for (ProjectTask* task : project->liveTasks())
            if (task->id() == *id)
                return ModalSlots::Shown{.slot = ModalSlots::Slot::taskModal, .project = project, .task = task};
    return std::nullopt;
}

} // namespace

QList<ModalSlots::Shown> ModalSlots::shown(const AppState& state, const QList<Project*>& projects,
                                           CodeRepository repository)
{
    QList<Shown> shown;
    const auto addProject = [&shown](Slot slot, Project* project) {
        if (project)
            shown.append({.slot = slot, .project = project});
    };
    addProject(Slot::projectPeek, liveProject(state.peekProjectID(), projects));
    addProject(Slot::stackPeek, liveProject(state.stackPeekProjectID(), projects));
    if (const auto creating = state.creating()) {
        switch (*creating) {
        case AppState::Creating::project:
            shown.append({.slot = Slot::creating});
            break;
        case AppState::Creating::task:
            shown.append({.slot = Slot::creating, .project = liveProject(state.focusedProjectID(), projects)});
            break;
        }
    }
    addProject(Slot::projectEditor, SectionChoice::projectFor(state.editingProjectID(), projects));
    if (const auto task = taskModal(state.taskModalID(), projects))
        shown.append(*task);
    addProject(Slot::repoPicker, SectionChoice::projectFor(state.repoPickerProjectID(), projects));
    addProject(Slot::newChange, SectionChoice::projectFor(state.openingChangeProjectID(), projects));
    if (repository == CodeRepository::open) {
        if (state.deletingBranches())
            shown.append({.slot = Slot::deleteBranches});
        if (state.deletingWorktrees())
            shown.append({.slot = Slot::deleteWorktrees});
    }
    addProject(Slot::closingNote, SectionChoice::projectFor(state.finishingProjectID(), projects));
    if (state.webPage())
        shown.append({.slot = Slot::browser});
    return shown;
}

bool ModalSlots::isUnderModal(const AppState& state)
{
    return state.peekProjectID() || state.stackPeekProjectID() || state.creating() || state.editingProjectID() ||
           state.taskModalID() || state.repoPickerProjectID() || state.openingChangeProjectID() ||
           state.finishingProjectID() || state.webPage() || state.deletingBranches() || state.deletingWorktrees();
}

void ModalSlots::clearVanished(AppState& state, const QList<Project*>& projects, CodeRepository repository)
{
    const QList<Shown> showing = shown(state, projects, repository);
    const auto shows = [&showing](Slot slot) {
        return std::ranges::any_of(showing, [slot](const Shown& shown) { return shown.slot == slot; });
    };
    if (!shows(Slot::projectPeek))
        state.setPeekProjectID(std::nullopt);
    if (!shows(Slot::stackPeek))
        state.setStackPeekProjectID(std::nullopt);
    if (!shows(Slot::projectEditor))
        state.setEditingProjectID(std::nullopt);
    if (!shows(Slot::taskModal))
        state.setTaskModalID(std::nullopt);
    if (!shows(Slot::repoPicker))
        state.setRepoPickerProjectID(std::nullopt);
    if (!shows(Slot::newChange))
        state.setOpeningChangeProjectID(std::nullopt);
    if (!shows(Slot::deleteBranches))
        state.setDeletingBranches(false);
    if (!shows(Slot::deleteWorktrees))
        state.setDeletingWorktrees(false);
    if (!shows(Slot::closingNote))
        state.setFinishingProjectID(std::nullopt);
}
