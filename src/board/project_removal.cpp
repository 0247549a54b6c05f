/*
 * Words the confirmation for deleting a project and carries the deletion out. deleteProject()
 * works in a fixed order: leave the project's page, note the repository key, remove and save, then
 * clear the modal state.
 */
#include "board/project_removal.h"

#include "app/app_state.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"

namespace ProjectRemoval {

QString deleteMessage(const Project& project)
{
    const qsizetype tasks = project.tasks().size();
    QString message = tasks == 0   ? QStringLiteral("Its notes")
                      : tasks == 1 ? QStringLiteral("Its 1 task and notes")
                                   : QStringLiteral("Its %1 tasks and notes").arg(tasks);
    if (project.remote())
        message += QStringLiteral(", and its dependency card in Tavrin");
    return message + QStringLiteral(" go with it. There is no undo.");
}

Deleted deleteProject(AppState& state, ModelContext& context, Project& project, const QDateTime& now)
{
    if (state.place().openProjectID() == project.id()) {
        state.closeModals();
        state.place().setOpenProjectID(std::nullopt);
    }
    // Copied out before the removal, since the project and its remote must not be read after it. A
    // remote already marked deleted leaves no key.
    std::optional<QString> key;
    if (const RemoteSource* remote = project.remote(); remote && !remote->isDeleted())
        key = remote->key();
    context.remove(&project);
    Deleted deleted{.key = std::move(key), .saved = saveBench(context, now)};
    state.modals().setCreating(std::nullopt);
    state.modals().setEditingProjectID(std::nullopt);
    return deleted;
}

} // namespace ProjectRemoval
