/*
 * Changes a time entry's length, start, note or charge on behalf of an agent. Everything is
 * checked first: the entry, the new times, the note's size and the project or task to charge. Only
 * then is a snapshot taken and each part that really differs written, adding a piece to the
 * summary as it goes. The final save must succeed before the change is logged with a revert
 * between the two snapshots.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/agent_text.h"
#include "agentapi/entry_lookup.h"
#include "agentapi/entry_reverts.h"
#include "agentapi/records/entry_dto.h"
#include "agentapi/records/entry_update.h"
#include "agentapi/summary_words.h"
#include "agentapi/time_of_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "time/time_keeper.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The entry's new start when the request moves it: the given day (else the
// day it starts on) at the given time (else the time it starts at).
AgentAPI::Found<QDateTime> movedStart(const EntryUpdate& update, const QDateTime& current, const QDateTime& now,
                                      const Calendar& calendar)
{
    // Day and time of day are settled apart, each falling back on the current start. For an entry
    // starting on 3 March at 14:30, a day of 5 March gives 5 March 14:30, while an at of 09:00
    // gives 3 March 09:00.
    QDateTime day = calendar.startOfDay(current);
    if (update.day) {
        const auto read = AgentAPI::readDayWord(*update.day, now, calendar);
        if (!read)
            return std::unexpected(HTTPResponse::error(u"day is YYYY-MM-DD, today or yesterday."_s, 400));
        day = *read;
    }
    std::optional<TimeOfDay> at = TimeOfDay::of(current, calendar);
    if (update.at) {
        at = TimeOfDay::read(*update.at);
        // An unreadable time is refused here, so it cannot slip into the fallback below and start
        // the entry at the beginning of the day.
        if (!at)
            return std::unexpected(HTTPResponse::error(u"at is a time of day, HH:MM."_s, 400));
    }
    // A time the day cannot hold starts the entry at the start of the day.
    return (at ? at->on(day, calendar) : std::nullopt).value_or(day);
}

} // namespace

HTTPResponse AgentRoutes::updateTime(AgentAPI& api, const AgentAPI::Call& call)
{
    if (!api.clock)
        return AgentAPI::noClock();
    TimeKeeper& clock = *api.clock;
    const std::optional<EntryUpdate> update = EntryUpdate::decode(call.request.body);
    if (!update)
        return HTTPResponse::error(u"Expected a JSON object with an entry and what to change."_s, 400);
    const AgentAPI::Found<TimeEntry*> found = findEntry(update->entry, clock);
    if (!found)
        return found.error();
    TimeEntry& entry = **found;

    // Only these three fields touch the times, so the note and the charge can still be changed
    // while the entry's clock is running.
    const bool timeChanges = update->minutes || update->day || update->at;
    if (timeChanges) {
        if (entry.isRunning())
            return HTTPResponse::error(u"That entry's clock is still running. Stop it first, then change its time."_s,
                                       409);
        // Fractions are allowed: 0.5 and 1440 pass, 0 and 1440.5 do not. The finite test keeps
        // infinity and NaN out of the rounding further down.
        if (update->minutes && !(std::isfinite(*update->minutes) && *update->minutes > 0 && *update->minutes <= 1440))
            return HTTPResponse::error(u"minutes must be more than 0 and no more than a day."_s, 400);
    }
    if (std::optional<HTTPResponse> oversized = AgentAPI::oversizedText({update->note}))
        return *oversized;
    std::optional<AgentAPI::Target> target;
    // Resolved before any write, so an unknown project or task refuses the request with the entry
    // untouched.
    if (update->project || update->task) {
        const AgentAPI::Found<AgentAPI::Target> charged =
            AgentAPI::findTarget(update->project, update->task, clock.context());
        if (!charged)
            return charged.error();
        target = *charged;
    }
    const QDateTime now = clock.currentDate();
    const Calendar calendar = clock.currentCalendar();
    const QDateTime currentStart = entry.startedAt();
    QDateTime start = currentStart;
    // When only minutes are given, the start stays exactly as it was and the entry grows or
    // shrinks at its end.
    if (update->day || update->at) {
        const AgentAPI::Found<QDateTime> moved = movedStart(*update, currentStart, now, calendar);
        if (!moved)
            return moved.error();
        start = *moved;
    }
    const double currentLength = entry.seconds(now);
    // The request counts in minutes and the entry in seconds, so 90 becomes 5400.
    const double length = update->minutes ? *update->minutes * 60 : currentLength;
    // Allows the end to lie up to a minute ahead. At 15:00, an entry starting at 14:00 may be set
    // to 61 minutes, ending at 15:01, but not to 62.
    if (timeChanges && start.addMSecs(std::llround(length * 1000)) > now.addSecs(60))
        return HTTPResponse::error(u"That would end in the future."_s, 400);

    // The snapshot and the label must both be taken before the writes: one is what the revert
    // restores, the other names the entry by its old length and project.
    const TimeKeeper::EntrySnapshot before = clock.snapshot(entry);
    const QString label = SummaryWords::durationText(currentLength) + u" on "_s + entry.projectTitle();
    QStringList pieces;
    // Differences under a second count as the same length, so setting 30 minutes on an entry of
    // 1800.4 seconds is no change unless the start moves too.
    const bool lengthChanges = std::abs(length - currentLength) >= 1;
    if (timeChanges && (lengthChanges || start != currentStart)) {
        pieces.append(lengthChanges ? u"made it "_s + SummaryWords::durationText(length) : u"moved it"_s);
        clock.update(entry, start, length, TimeKeeper::Running::no);
    }
    if (update->note) {
        const QString note = AgentText::trimmed(*update->note);
        // The same text again, once trimmed, causes neither a write nor a piece in the summary.
        if (note != entry.note()) {
            pieces.append(u"changed its note"_s);
            entry.setNote(note);
            clock.save();
        }
    }
    if (target) {
        const std::optional<QUuid> projectID = entry.project() ? std::optional(entry.project()->id()) : std::nullopt;
        const std::optional<QUuid> taskID = target->task ? std::optional(target->task->id()) : std::nullopt;
        const std::optional<QUuid> currentTask = entry.taskID();
        // A target without a task matches only an entry that has none; a target with a task needs
        // the same id.
        const bool sameTask = target->task ? currentTask && *currentTask == target->task->id() : !currentTask;
        // An entry without a project holds no id here and so differs from any target, which makes
        // it get charged.
        if (projectID != target->project->id() || !sameTask) {
            pieces.append(u"charged it to "_s +
                          (target->task ? AgentText::quoted(target->task->title()) : target->project->name()));
            // A project alone clears the task.
            entry.assign(target->project);
            entry.setTaskID(taskID);
            clock.save();
        }
    }
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    // With no pieces the request changed nothing, so no log entry is made, but the reply still
    // carries the entry. Setting a 30 minute entry to 45 is logged as "made it 45 min", followed
    // by the old 30 min label.
    if (!pieces.isEmpty() && api.changes)
        api.changes->record(call.client, pieces.join(u", "_s) + u" \u2014 the "_s + label,
                            EntryReverts::restore(clock, before, clock.snapshot(entry)));
    return HTTPResponse::json(EntryDTO(entry, clock.currentDate()).toJson());
}
