/*
 * Finishes a project with an optional closing note, or rewrites the note of one that is finished
 * already. Both paths share the save, the change record with its way back, and the reply.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/project_reverts.h"
#include "agentapi/records/project_dto.h"
#include "agentapi/records/project_finish.h"
#include "model/bench_actions.h"
#include "model/project.h"

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::completeProject(AgentAPI& api, const AgentAPI::Call& call)
{
    const std::optional<ProjectFinish> request = ProjectFinish::decode(call.request.body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with a project."_s, 400);
    const AgentAPI::Found<Project*> found = AgentAPI::findProject(request->project, *api.context);
    if (!found)
        return found.error();
    Project& project = **found;
    // Trimmed first, so a note of blanks counts as empty below.
    const QString note = AgentText::trimmed(request->closingNote.value_or(QString()));
    if (std::optional<HTTPResponse> oversized = AgentAPI::oversizedText({note}))
        return *oversized;

    // Builds the record when called, so the last reply shows the project after its changes.
    const auto record = [&api, &project] { return AgentAPI::ProjectDTO(project, {}, api.calendar).toJson(); };
    // Has to be taken before the first setter runs, since the revert returns the project to this
    // state.
    ProjectState before(project);
    QString summary;
    if (project.isFinished()) {
        // Repeating the call is harmless: with no note or the same note, nothing is saved or
        // recorded, and an empty note can't wipe an existing one.
        if (note.isEmpty() || note == project.closingNote())
            return HTTPResponse::json(record());
        // Rewriting how it went leaves the unseen mark as it is.
        project.setClosingNote(note);
        summary = u"wrote how "_s + AgentText::quoted(project.name()) + u" went"_s;
    } else {
        BenchActions::setStage(project, Stage::done, {}, api.now);
        project.setClosingNote(note);
        project.setIsUnseen(true);
        summary = u"finished "_s + AgentText::quoted(project.name());
    }
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    if (api.changes)
        api.changes->record(call.client, summary, ProjectReverts::toState(std::move(before), project, *api.context));
    return HTTPResponse::json(record());
}
