/*
 * Creates a project from a request body and records how to take it away again. Checks come first
 * and the insert last, so a refused request leaves nothing in the context. The change is recorded
 * only once the save has gone through. Its revert compares the project with the state it was
 * created in and steps back when someone has worked on it since.
 */
#include "agentapi/agent_api.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/records/new_project.h"
#include "agentapi/records/project_dto.h"
#include "agentapi/task_state.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_state.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"

using namespace Qt::StringLiterals;

namespace {

// Whether the project still holds what its creation left: the user has not
// edited it since.
bool sameAsCreated(const ProjectState& created, const Project& project)
{
    // Only these six fields count as edits; a change to anything else on the project doesn't stop
    // the revert.
    const ProjectState now(project);
    return now.name == created.name && now.detail == created.detail && now.categoryID == created.categoryID &&
           now.stage == created.stage && now.completedAt == created.completedAt &&
           now.closingNote == created.closingNote;
}

// Takes a created project away again, with its tasks, while all of them are
// still unseen ones that agents added.
AgentChanges::Revert removeCreatedProject(const Project& project, ModelContext& context)
{
    // Keeps a copy of the state and finds the project again by id, because the object itself may
    // be gone by the time this runs. The context is held by reference and must outlive the revert.
    return [created = ProjectState(project), &context]() -> std::optional<QString> {
        Project* project = TaskState::fetchProject(created.id, context);
        // A project that is already gone needs no revert, which counts as success.
        if (!project)
            return std::nullopt;
        // A project without tasks passes this test. One task that has been seen, or that has no
        // source, is enough to keep the whole project.
        const QList<ProjectTask*> tasks = project->liveTasks();
        const bool onlyAgentWork =
            std::ranges::all_of(tasks, [](const ProjectTask* task) { return task->source() && task->isUnseen(); });
        if (!onlyAgentWork || !sameAsCreated(created, *project))
            return AgentChanges::editedSince(project->name());
        context.remove(project);
        (void)saveBench(context);
        return std::nullopt;
    };
}

} // namespace

HTTPResponse AgentAPI::createProject(const QByteArray& body, const QString& client)
{
    const std::optional<NewProject> request = NewProject::decode(body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with at least a name."_s, 400);
    const QString name = AgentText::trimmed(request->name);
    if (name.isEmpty())
        return HTTPResponse::error(u"A project needs a name."_s, 400);
    // The limit is inclusive: 500 characters pass, 501 are refused.
    if (AgentText::characterCount(name) > 500)
        return HTTPResponse::error(u"That name is too long."_s, 413);
    if (std::optional<HTTPResponse> oversized = oversizedText({request->detail}))
        return *oversized;
    Category* category = request->category ? categoryByName(*request->category, *context) : nullptr;
    // An unknown stage quietly becomes idea rather than an error, so only a stage that reads as
    // done reaches the refusal below.
    const Stage stage = request->stage ? fromRawText<Stage>(*request->stage).value_or(Stage::idea) : Stage::idea;
    // A finished project carries its completion date and closing note, which
    // only finishing it gives.
    if (stage == Stage::done)
        return HTTPResponse::error(
            u"A project can't start as done. Create it in another stage, then finish it with complete_project."_s, 400);

    Project* project = context->insert(ModelObject::make<Project>(
        name, category, stage, request->detail.value_or(QString()), now, std::nullopt, QString()));
    project->setIsUnseen(true);
    project->setSource(client);
    if (auto saved = saveWrite(); !saved)
        return saved.error();
    if (changes)
        changes->record(client, u"added the project "_s + AgentText::quoted(name),
                        removeCreatedProject(*project, *context));
    return HTTPResponse::json(ProjectDTO(*project, {}, calendar).toJson(), 201);
}
