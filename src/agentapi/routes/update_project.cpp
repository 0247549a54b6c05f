/*
 * Handles an agent's request to change a project's name, detail, category or stage. Each value
 * given is checked first, and a refusal returns before the project is touched. The checked values
 * are then compared with the project as it stands to build the summary pieces; with no pieces the
 * route answers without saving. Otherwise it captures the old state, applies the setters, marks
 * the project unseen, saves, and hands the summary and a revert to the change log if there is one.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/project_reverts.h"
#include "agentapi/records/project_dto.h"
#include "agentapi/records/project_update.h"
#include "model/bench_actions.h"
#include "model/category.h"
#include "model/project.h"

#include <QStringList>

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::updateProject(AgentAPI& api, const AgentAPI::Call& call)
{
    const std::optional<ProjectUpdate> update = ProjectUpdate::decode(call.request.body);
    if (!update)
        return HTTPResponse::error(u"Expected a JSON object with a project and what to change."_s, 400);
    const AgentAPI::Found<Project*> found = AgentAPI::findProject(update->project, *api.context);
    if (!found)
        return found.error();
    Project& project = **found;

    std::optional<QString> name;
    if (update->name) {
        name = AgentText::trimmed(*update->name);
        if (name->isEmpty())
            return HTTPResponse::error(u"A project needs a name."_s, 400);
        if (AgentText::characterCount(*name) > 500)
            return HTTPResponse::error(u"That name is too long."_s, 413);
    }
    if (std::optional<HTTPResponse> oversized = AgentAPI::oversizedText({update->detail}))
        return *oversized;
    // Holding none: take the project out of its category.
    std::optional<Category*> category;
    // The outer optional stays empty when the request gave no category, so the later steps leave
    // the present one alone.
    if (update->category) {
        const QString text = AgentText::trimmedBlanks(*update->category);
        category = text.isEmpty() ? nullptr : AgentAPI::categoryByName(text, *api.context);
        // A blank text and an unknown name both leave a null pointer in `category`, so the text
        // itself decides which of the two it was: blank goes on, unknown is refused.
        if (!text.isEmpty() && !*category)
            return HTTPResponse::error(u"No category called '"_s + text + u"'. list_categories has them."_s, 404);
    }
    std::optional<Stage> stage;
    if (update->stage) {
        // Only finishing gives a project its completion date and closing note.
        stage = fromRawText<Stage>(*update->stage);
        // An unreadable word gives no stage at all, while done reads as a proper stage, so each
        // needs its own test.
        if (!stage || *stage == Stage::done)
            return HTTPResponse::error(
                u"Stage must be idea, planning, building or ongoing. To finish a project, use complete_project."_s,
                400);
    }

    // The pieces have to be built before the setters run, since they compare against the current
    // values and quote the old name.
    QStringList pieces;
    if (name && *name != project.name())
        pieces.append(u"renamed it from "_s + AgentText::quoted(project.name()));
    if (update->detail && *update->detail != project.detail())
        pieces.append(u"changed what it is"_s);
    if (category) {
        const Category* current = project.category();
        // Comparing optional ids lets "no category" on both sides count as equal, so taking an
        // uncategorised project out of its category adds no piece.
        const std::optional<QUuid> currentID = current ? std::optional(current->id()) : std::nullopt;
        const std::optional<QUuid> newID = *category ? std::optional((*category)->id()) : std::nullopt;
        if (currentID != newID)
            pieces.append(*category ? u"put it in "_s + (*category)->name() : u"took it out of its category"_s);
    }
    if (stage && *stage != project.stage())
        pieces.append((project.isFinished() ? u"reopened it in "_s : u"moved it to "_s) + AgentAPI::stageLabel(*stage));
    // Holds the project by reference and reads it when called, so the early return shows it
    // unchanged and the last line shows it after the edits.
    const auto record = [&api, &project] { return AgentAPI::ProjectDTO(project, {}, api.calendar).toJson(); };
    if (pieces.isEmpty()) {
        // Giving no field at all is an error; giving values the project already has is not, and
        // returns it as it stands.
        if (!update->name && !update->detail && !update->category && !update->stage)
            return HTTPResponse::error(u"Nothing to change: give a name, detail, category or stage."_s, 400);
        return HTTPResponse::json(record());
    }

    // Must come before the first setter, because the revert goes back to what is captured here.
    ProjectState before(project);
    if (name)
        project.setName(*name);
    if (update->detail)
        project.setDetail(*update->detail);
    if (category)
        project.setCategory(*category);
    if (stage)
        BenchActions::setStage(project, *stage, BenchActions::projectsInStage(*stage, *api.context), api.now);
    project.setIsUnseen(true);
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    // The project's name is read after the rename, so renaming A to B is logged as renamed from A,
    // on B.
    if (api.changes)
        api.changes->record(call.client, pieces.join(u", "_s) + u" on "_s + AgentText::quoted(project.name()),
                            ProjectReverts::toState(std::move(before), project, *api.context));
    return HTTPResponse::json(record());
}
