/*
 * Starts the clock on a project or task, stopping what ran before. A request for what is already
 * running changes nothing and gets the present state. Otherwise the route notes the old entry,
 * starts and saves, checks that an entry now runs, and records the change with what an undo needs:
 * the new entry and, if it still exists, a snapshot of the stopped one.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/entry_reverts.h"
#include "agentapi/records/timer_dto.h"
#include "agentapi/records/timer_start.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "time/time_keeper.h"

using namespace Qt::StringLiterals;

namespace {

// Null when nothing runs, and also when the running session has no entry.
TimeEntry* runningEntry(TimeKeeper& clock)
{
    const TimeSession* session = clock.runningSession();
    return session ? session->entry() : nullptr;
}

} // namespace

HTTPResponse AgentRoutes::startTimer(AgentAPI& api, const AgentAPI::Call& call)
{
    if (!api.clock)
        return AgentAPI::noClock();
    TimeKeeper& clock = *api.clock;
    const std::optional<TimerStart> request = TimerStart::decode(call.request.body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with a project or a task."_s, 400);
    const AgentAPI::Found<AgentAPI::Target> target =
        AgentAPI::findTarget(request->project, request->task, clock.context());
    if (!target)
        return target.error();
    Project& project = *target->project;
    const std::optional<QUuid> taskID = target->task ? std::optional(target->task->id()) : std::nullopt;

    TimeEntry* previous = runningEntry(clock);
    // Without this a repeated call would cut the running entry in two. Ids are compared, and two
    // missing task ids are equal: a clock on the project alone matches a request for the project
    // alone, but not one that names a task in it.
    if (previous && previous->project() && previous->project()->id() == project.id() && previous->taskID() == taskID)
        return HTTPResponse::json(TimerDTO(clock).toJson());
    // Read before the start, which may drop the previous entry; the summary needs the title either
    // way.
    const QString previousProject = previous ? previous->projectTitle() : QString();

    clock.start(project, target->task);
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    // Asked for again, since the entry noted above is the one from before the start.
    const TimeEntry* started = runningEntry(clock);
    if (!started)
        return HTTPResponse::error(u"The clock did not start."_s, 500);

    if (api.changes) {
        QString summary = u"started the clock on "_s + project.name();
        if (target->task)
            summary += u" for "_s + AgentText::quoted(target->task->title());
        if (previous)
            summary += u", stopping "_s + previousProject;
        // The stop may have dropped a run of a few seconds, and the entry with it.
        std::optional<TimeKeeper::EntrySnapshot> stopped;
        // A deleted entry gets no snapshot, so the undo is then given only the new entry.
        if (previous && !previous->isDeleted())
            stopped = clock.snapshot(*previous);
        // Recorded after the save and the check above, so a start that failed leaves the client
        // nothing to undo.
        api.changes->record(call.client, summary, EntryReverts::removeMade(clock, *started, stopped));
    }
    return HTTPResponse::json(TimerDTO(clock).toJson());
}
