/*
 * Logs a closed stretch of work on a project or task, without starting the clock. The request is
 * checked in full and its start worked out before the entry is inserted, so a refused request
 * leaves nothing behind. The entry is then given its run and saved, and only a saved entry is
 * recorded as a change the client can undo. The reply is the state of the timer.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/entry_reverts.h"
#include "agentapi/records/time_log.h"
#include "agentapi/records/timer_dto.h"
#include "agentapi/summary_words.h"
#include "agentapi/time_of_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"

#include <cmath>

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::logTime(AgentAPI& api, const AgentAPI::Call& call)
{
    if (!api.clock)
        return AgentAPI::noClock();
    TimeKeeper& clock = *api.clock;
    const std::optional<AgentAPI::TimeLog> request = AgentAPI::TimeLog::decode(call.request.body);
    if (!request)
        return HTTPResponse::error(u"Expected a JSON object with a project or a task, and minutes."_s, 400);
    // NaN compares false with everything and would pass both range checks, hence isfinite. Exactly
    // 1440 minutes is allowed.
    if (!std::isfinite(request->minutes) || request->minutes <= 0 || request->minutes > 1440)
        return HTTPResponse::error(u"minutes must be more than 0 and no more than a day."_s, 400);
    if (std::optional<HTTPResponse> oversized = AgentAPI::oversizedText({request->note}))
        return *oversized;
    const AgentAPI::Found<AgentAPI::Target> target =
        AgentAPI::findTarget(request->project, request->task, clock.context());
    if (!target)
        return target.error();

    const QDateTime now = clock.currentDate();
    const Calendar calendar = clock.currentCalendar();
    const QDateTime today = calendar.startOfDay(now);
    // Stays at the start of today when no day is given.
    QDateTime day = today;
    if (request->day) {
        const auto read = AgentAPI::readDayWord(*request->day, now, calendar);
        if (!read)
            return HTTPResponse::error(u"day is YYYY-MM-DD, today or tomorrow."_s, 400);
        day = *read;
    }
    const bool isToday = calendar.isSameDay(day, now);
    const double length = request->minutes * 60;
    // The start comes from the first that applies: the time given, the length counted back from
    // now, or nine in the morning of the day.
    QDateTime start;
    if (request->at) {
        const std::optional<TimeOfDay> at = TimeOfDay::read(*request->at);
        // Unreadable text and a time that can't be placed on that day both end as an empty value,
        // and so share one refusal.
        const std::optional<QDateTime> begun = at ? at->on(day, calendar) : std::nullopt;
        if (!begun)
            return HTTPResponse::error(u"at is a time of day, HH:MM."_s, 400);
        start = *begun;
    } else if (isToday) {
        // The work ends now.
        start = now.addMSecs(-std::llround(length * 1000));
    } else {
        // If nine o'clock can't be placed on that day, the work begins at the day's start.
        start = TimeOfDay{9, 0}.on(day, calendar).value_or(day);
    }
    // The end is what counts, with a minute's grace: at 14:00, 60 minutes from 13:01 end at 14:01
    // and pass, while from 13:02 they are refused. Later days are caught here too.
    if (start.addMSecs(std::llround(length * 1000)) > now.addSecs(60))
        return HTTPResponse::error(u"That time hasn't happened yet. Start the clock instead."_s, 400);

    Project& project = *target->project;
    TimeEntry* entry = clock.context().insert(
        ModelObject::make<TimeEntry>(&project, AgentText::trimmed(request->note.value_or(QString())), now));
    // An entry logged on a project alone carries no task id.
    entry->setTaskID(target->task ? std::optional(target->task->id()) : std::nullopt);
    // One closed run from the start; the running session, if any, is left alone.
    clock.update(*entry, start, length, TimeKeeper::Running::no);
    // The change is recorded after this, so a failed save leaves no undo step for the client.
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();

    if (api.changes) {
        QString summary = u"logged "_s + SummaryWords::durationText(length) + u" on "_s + project.name();
        // The day is named only when it isn't today.
        if (!isToday)
            summary += u" for "_s + SummaryWords::shortDayText(day, calendar);
        api.changes->record(call.client, summary, EntryReverts::removeMade(clock, *entry));
    }
    return HTTPResponse::json(TimerDTO(clock).toJson());
}
