/*
 * Creates a task in a project from a request body and records how to remove it again. The request
 * is checked in full before the task is made, and a change is recorded only after the save. Bad
 * values are not all treated alike: an unknown column or an impossible date is refused, while an
 * unknown priority, kind or day word falls back to a default. The revert removes the task only
 * while it still matches its state at creation.
 */
#include "agentapi/agent_api.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/records/new_task.h"
#include "agentapi/records/task_dto.h"
#include "agentapi/task_state.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_deletion.h"
#include "platform/store/model_context.h"

using namespace Qt::StringLiterals;

namespace {

// Takes a created task away again, unless the user has edited it since.
AgentChanges::Revert removeCreatedTask(const ProjectTask& task, ModelContext& context)
{
    // Holds a copy of the state and looks the task up by id when run, so it doesn't rely on the
    // object still existing. A task already gone counts as reverted.
    return [created = TaskState(task), &context]() -> std::optional<QString> {
        ProjectTask* task = TaskState::fetchTask(created.id, context);
        if (!task)
            return std::nullopt;
        if (!TaskState(*task).sameEdits(created))
            return AgentChanges::editedSince(task->title());
        TaskDeletion::remove(*task, context, nullptr);
        return std::nullopt;
    };
}

} // namespace

HTTPResponse AgentAPI::createTask(const QByteArray& body, const QString& client)
{
    const std::optional<NewTask> request = NewTask::decode(body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with a project and a title."_s, 400);
    const QString title = AgentText::trimmed(request->title);
    if (title.isEmpty())
        return HTTPResponse::error(u"A task needs a title."_s, 400);
    if (AgentText::characterCount(title) > 500)
        return HTTPResponse::error(u"That title is too long \u2014 put the rest in the note."_s, 413);
    if (std::optional<HTTPResponse> oversized = oversizedText({request->note}))
        return *oversized;

    // The id wins when both are given, and the name is then not tried. Whichever text is used is
    // matched as an id first and as a name second, so a name sent as projectId still finds its
    // project.
    const QString projectText = request->projectId.value_or(request->project.value_or(QString()));
    Project* project = projectByID(projectText, *context);
    if (!project)
        project = projectByName(projectText, *context);
    if (!project)
        return HTTPResponse::error(u"No project matched '"_s + projectText + u"'. Call /v1/projects to see them."_s,
                                   404);

    TaskColumn column = TaskColumn::todo;
    if (request->column) {
        const std::optional<TaskColumn> named = fromRawText<TaskColumn>(*request->column);
        if (!named)
            return badColumn();
        column = *named;
    }
    // An unknown priority gives medium, the same as none at all; kind below works the same way
    // with its own default.
    const Priority priority =
        request->priority ? fromRawText<Priority>(*request->priority).value_or(Priority::medium) : Priority::medium;
    const NextKind kind =
        request->kind ? fromRawText<NextKind>(*request->kind).value_or(NextKind::doIt) : NextKind::doIt;
    std::optional<QDateTime> due;
    if (request->due) {
        const std::expected<QDateTime, DayError> day = readDayWord(*request->due, now, calendar);
        // A word that names no day is dropped, but a date the calendar lacks is
        // a mistake the agent should hear about rather than a silent other day.
        if (!day && day.error() == DayError::outsideCalendar)
            return HTTPResponse::error(u"There is no day "_s + *request->due +
                                           u" in the calendar. Give due as YYYY-MM-DD, today or tomorrow."_s,
                                       400);
        // A word that names no day gets this far with no value, and the task is created without a
        // due date.
        if (day)
            due = *day;
    }

    // The sort index is asked for in the chosen column, before the task itself has joined the
    // project.
    auto made = ModelObject::make<ProjectTask>(title, request->note.value_or(QString()), column, priority, kind, due,
                                               now, project->nextSortIndex(column));
    ProjectTask* task = made.get();
    // Zero and negative intervals are ignored, so a request with 0 makes a task that is not set to
    // repeat here.
    if (request->repeatsEvery && *request->repeatsEvery >= 1)
        task->setRepeatsEvery(*request->repeatsEvery);
    task->setIsUnseen(true);
    task->setSource(client);
    // Joining the project brings the task into the project's context.
    task->setProject(project);
    if (auto saved = saveWrite(); !saved)
        return saved.error();
    if (changes) {
        QString summary = u"added "_s + AgentText::quoted(title) + u" to "_s + project->name();
        if (column != TaskColumn::todo)
            summary += u" in "_s + columnLabel(column);
        changes->record(client, summary, removeCreatedTask(*task, *context));
    }
    return HTTPResponse::json(TaskDTO(*task, calendar).toJson(), 201);
}
