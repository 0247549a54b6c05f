/*
 * Changes a task for two routes that differ only in where the task's reference comes from. The
 * request is decoded, the task found, and the fields checked into an Edits value before anything
 * is written. The summary parts come from comparing those edits with the untouched task; if
 * nothing differs and the column stays the same, the route replies without saving. Otherwise a
 * TaskState is captured, the setters run, the column move comes last, and TaskChange::finish
 * saves, records and replies.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_text.h"
#include "agentapi/records/named_text.h"
#include "agentapi/records/task_update.h"
#include "agentapi/summary_words.h"
#include "agentapi/task_change.h"
#include "agentapi/task_state.h"
#include "model/bench_actions.h"
#include "model/project_task.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The checked values of an update; a field is set only when the request gave it.
struct Edits {
    std::optional<QString> title;
    // Not optional like the others: with no note fields in the request it equals the current note,
    // so it can be compared and written without a test.
    QString note; // always the composed note
    std::optional<Priority> priority;
    std::optional<NextKind> kind;
    std::optional<std::optional<QDateTime>> due; // holding none: clear the due date
    // Holds 0 when the task should stop repeating; that becomes an empty optional only when it is
    // written to the task.
    std::optional<int> repeatsEvery;
    std::optional<TaskColumn> column;
};

// The note the request asks for: the new note, or the current one, with the
// added lines below it.
QString composedNote(const AgentAPI::TaskUpdate& update, const ProjectTask& task)
{
    // An empty newNote is still a new note, so it clears the old text. With a current note "a",
    // note "b" and addToNote "c" the result is a, b and c on three lines; with newNote "" as well,
    // only b and c remain.
    QString note = update.newNote ? AgentText::trimmed(*update.newNote) : task.note();
    for (const std::optional<QString>& added : {update.note, update.addToNote}) {
        const QString line = added ? AgentText::trimmed(*added) : QString();
        // Skipping blank additions keeps a request with an empty line from adding a bare line
        // break and counting as a change.
        if (line.isEmpty())
            continue;
        note = note.isEmpty() ? line : note + u'\n' + line;
    }
    return note;
}

// Reads and checks every field; the first refusal ends the request.
AgentAPI::Found<Edits> readEdits(const AgentAPI& api, const AgentAPI::TaskUpdate& update, const ProjectTask& task)
{
    // Only reads the task, so a refusal at any field leaves it as it was.
    Edits edits;
    if (update.title) {
        const QString title = AgentText::trimmed(*update.title);
        if (title.isEmpty())
            return std::unexpected(HTTPResponse::error(u"A task needs a title."_s, 400));
        if (AgentText::characterCount(title) > 500)
            return std::unexpected(
                HTTPResponse::error(u"That title is too long \u2014 put the rest in the note."_s, 413));
        edits.title = title;
    }
    if (update.priority) {
        edits.priority = fromRawText<Priority>(*update.priority);
        // The field was given, so an empty result can only mean that the word was not a priority.
        if (!edits.priority)
            return std::unexpected(HTTPResponse::error(u"Priority must be high, medium or low."_s, 400));
    }
    if (update.kind) {
        // The review and upgrade kinds belong to the bench's own tasks.
        edits.kind = fromRawText<NextKind>(*update.kind);
        // Both names read as proper kinds, so the failed-read test alone would let them through.
        if (!edits.kind || *edits.kind == NextKind::review || *edits.kind == NextKind::upgrade)
            return std::unexpected(HTTPResponse::error(u"Kind must be do, decide, dated or blocked."_s, 400));
    }
    if (update.due) {
        const QString due = AgentText::trimmedBlanks(*update.due);
        if (due.isEmpty()) {
            // Sets the outer optional to hold an empty inner one. Assigning std::nullopt here
            // would empty the outer one instead, and the request to clear the date would look like
            // no request at all.
            edits.due = std::optional<QDateTime>();
        } else {
            const auto day = AgentAPI::readDayWord(due, api.now, api.calendar);
            if (!day)
                return std::unexpected(HTTPResponse::error(
                    u"Due must be YYYY-MM-DD, today or tomorrow \u2014 or empty to clear it."_s, 400));
            edits.due = *day;
        }
    }
    if (update.repeatsEvery) {
        // Zero passes the range check on purpose, as the way to end a repeat.
        if (*update.repeatsEvery < 0 || *update.repeatsEvery > 3660)
            return std::unexpected(
                HTTPResponse::error(u"repeatsEvery is a number of days, or 0 to stop it repeating."_s, 400));
        edits.repeatsEvery = *update.repeatsEvery;
    }
    if (update.column) {
        edits.column = fromRawText<TaskColumn>(*update.column);
        if (!edits.column)
            return std::unexpected(AgentAPI::badColumn());
    }
    // The size check takes the composed note, so a short addition to a note that is nearly full
    // can still be refused.
    edits.note = composedNote(update, task);
    if (std::optional<HTTPResponse> oversized = AgentAPI::oversizedText({edits.note}))
        return std::unexpected(*oversized);
    return edits;
}

// The pieces of the summary, one per field whose value differs.
QStringList changedParts(const AgentAPI& api, const AgentAPI::TaskUpdate& update, const Edits& edits,
                         const ProjectTask& task)
{
    // Needs the task before any setter has run. The column is left out here; the caller tracks
    // that as `moved`.
    QStringList parts;
    if (edits.title && *edits.title != task.title())
        parts.append(u"the title"_s);
    // The wording depends on the request: newNote means the text was replaced, otherwise lines
    // were added below the current note.
    if (edits.note != task.note())
        parts.append(update.newNote ? u"the note"_s : u"a line on the note"_s);
    if (edits.priority && *edits.priority != task.priority())
        parts.append(u"priority "_s + rawText(*edits.priority));
    if (edits.kind && *edits.kind != task.nextKind())
        parts.append(u"kind "_s + rawText(*edits.kind));
    // Both sides may hold no date, so clearing a task that has no due date adds no part.
    if (edits.due && *edits.due != task.due())
        parts.append(*edits.due ? u"due "_s + SummaryWords::shortDayText(**edits.due, api.calendar) : u"no due date"_s);
    if (edits.repeatsEvery) {
        const int days = *edits.repeatsEvery;
        // A task repeating every 7 days gives no part for 7, "repeats every 14 days" for 14 and
        // "no repeat" for 0. A task that does not repeat gives no part for 0.
        if (days != 0 && task.repeatsEvery() != days)
            parts.append(u"repeats every "_s + QString::number(days) + u" days"_s);
        else if (days == 0 && task.repeatsEvery())
            parts.append(u"no repeat"_s);
    }
    return parts;
}

// Whether the request gave anything that could change a task.
bool givesSomething(const AgentAPI::TaskUpdate& update)
{
    // An added line that is blank after trimming changes nothing and does not count, whereas
    // newNote counts even when empty because it can clear the note.
    const auto addsLine = [](const std::optional<QString>& line) {
        return line && !AgentText::trimmed(*line).isEmpty();
    };
    return update.newNote || addsLine(update.note) || addsLine(update.addToNote) || update.priority || update.kind ||
           update.due || update.repeatsEvery || update.column;
}

HTTPResponse updateTask(AgentAPI& api, const QByteArray& body, const std::optional<QString>& reference,
                        const QString& client)
{
    const std::optional<AgentAPI::TaskUpdate> update = AgentAPI::TaskUpdate::decode(body);
    if (!update)
        return HTTPResponse::error(u"Expected a JSON object with the fields to change."_s, 400);
    // A reference passed in by the route wins; without one the task is named by the "task" field
    // of the body.
    const AgentAPI::Found<ProjectTask*> found =
        AgentAPI::findTask(reference ? reference : namedText(body, u"task"_s), *api.context);
    if (!found)
        return found.error();
    ProjectTask& task = **found;
    const AgentAPI::Found<Edits> edits = readEdits(api, *update, task);
    if (!edits)
        return edits.error();

    const QStringList parts = changedParts(api, *update, *edits, task);
    // Naming the column the task is already in is no move, so that alone ends in the early return
    // below and keeps the task's place.
    const bool moved = edits->column && *edits->column != task.column();
    if (parts.isEmpty() && !moved) {
        // Separates a request that gave nothing usable, which is an error, from one whose values
        // the task already has, which gets the task back.
        if (!update->title && !givesSomething(*update))
            return HTTPResponse::error(
                u"Nothing to change: give a title, note, addToNote, priority, kind, due or repeatsEvery."_s, 400);
        return TaskChange::reply(api, task);
    }

    // Captured before the setters and the move. It also notes which tasks the project has now, so
    // that tasks which appear during the change can be told apart when the revert is built.
    TaskState before(task);
    // Kept for the summary, which names the task by the title it had before this request.
    const QString oldTitle = task.title();
    if (edits->title)
        task.setTitle(*edits->title);
    task.setNote(edits->note);
    if (edits->priority)
        task.setPriority(*edits->priority);
    if (edits->kind)
        task.setNextKind(*edits->kind);
    if (edits->due)
        task.setDue(*edits->due);
    // Turns the request's 0 into "no repeat"; a stored 0 would otherwise be a value of its own.
    if (edits->repeatsEvery)
        task.setRepeatsEvery(*edits->repeatsEvery == 0 ? std::nullopt : edits->repeatsEvery);
    // A column given again with other edits still sends the task to the end of it.
    if (edits->column)
        BenchActions::moveTask(task, *edits->column, AgentAPI::Placement::end());

    // At least one of `parts` and `moved` is set by now, since the early return took the case of
    // neither. The last branch can therefore count on a column having been given.
    QString summary;
    const QString label = edits->column ? AgentAPI::columnLabel(*edits->column) : QString();
    if (parts == QStringList{u"a line on the note"_s})
        summary = u"added to the note on "_s + AgentText::quoted(oldTitle);
    else if (!parts.isEmpty())
        summary = u"changed "_s + parts.join(u", "_s) + u" on "_s + AgentText::quoted(oldTitle) +
                  (moved ? u", and moved it to "_s + label : QString());
    else
        summary = u"moved "_s + AgentText::quoted(oldTitle) + u" to "_s + label;
    return TaskChange::finish(api, task, std::move(before), client, summary);
}

} // namespace

HTTPResponse AgentRoutes::updateTaskAtPath(AgentAPI& api, const AgentAPI::Call& call)
{
    // The id from the call is the task's reference here.
    return updateTask(api, call.request.body, call.id, call.client);
}

HTTPResponse AgentRoutes::updateNamedTask(AgentAPI& api, const AgentAPI::Call& call)
{
    // Passing no reference makes updateTask look for the task's name in the body.
    return updateTask(api, call.request.body, std::nullopt, call.client);
}
