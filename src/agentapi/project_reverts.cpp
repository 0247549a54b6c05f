#include "agentapi/project_reverts.h"

#include "agentapi/task_state.h"
#include "model/project.h"
#include "model/project_lookup.h"

namespace {

// Whether two states hold the same edits; the unseen mark is left out, since
// it changes when the person only looks.
bool sameEdits(const ProjectState& a, const ProjectState& b)
{
    return a.id == b.id && a.name == b.name && a.detail == b.detail && a.categoryID == b.categoryID &&
           a.stage == b.stage && a.completedAt == b.completedAt && a.closingNote == b.closingNote &&
           a.sortIndex == b.sortIndex;
}

} // namespace

AgentChanges::Revert ProjectReverts::toState(ProjectState before, const Project& changed, ModelContext& context)
{
    return [before = std::move(before), after = ProjectState(changed), &context]() -> std::optional<QString> {
        const Project* project = fetchProject(after.id, context);
        if (!project)
            return std::nullopt;
        if (!sameEdits(ProjectState(*project), after))
            return AgentChanges::editedSince(project->name());
        before.apply(context);
        return std::nullopt;
    };
}

AgentChanges::Revert ProjectReverts::undelete(ProjectDeletion::Snapshot snapshot, ModelContext& context)
{
    return [snapshot = std::move(snapshot), &context]() -> std::optional<QString> {
        // Made again from the same snapshot it would be there twice.
        if (!fetchProject(snapshot.id, context))
            ProjectDeletion::restore(snapshot, context);
        return std::nullopt;
    };
}

AgentChanges::Revert ProjectReverts::undelete(TaskDeletion::Snapshot snapshot, ModelContext& context)
{
    return [snapshot = std::move(snapshot), &context]() -> std::optional<QString> {
        if (!TaskState::fetchTask(snapshot.id, context))
            TaskDeletion::restore(snapshot, context);
        return std::nullopt;
    };
}
