/*
 * Removes one entry from the time log, brings the clock up to date and records how to restore the
 * entry. It answers early when there is no clock to work on.
 */
#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/entry_lookup.h"
#include "agentapi/entry_reverts.h"
#include "agentapi/records/named_text.h"
#include "agentapi/summary_words.h"
#include "model/time_entry.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::deleteTime(AgentAPI& api, const AgentAPI::Call& call)
{
    if (!api.clock)
        return AgentAPI::noClock();
    TimeKeeper& clock = *api.clock;
    const std::optional<QString> named = namedText(call.request.body, u"entry"_s);
    if (!named)
        return HTTPResponse::error(u"Expected a JSON object with an entry."_s, 400);
    const AgentAPI::Found<TimeEntry*> found = findEntry(*named, clock);
    if (!found)
        return found.error();
    TimeEntry& entry = **found;

    // Snapshot and label are taken before the removal, because the entry can't be read afterwards.
    // A running entry is measured up to the current date.
    const TimeKeeper::EntrySnapshot before = clock.snapshot(entry);
    const QString label =
        SummaryWords::durationText(entry.seconds(clock.currentDate())) + u" on "_s + entry.projectTitle();
    // A running entry goes like any other; the clock then runs nothing.
    clock.context().remove(&entry);
    clock.save();
    // Comes after the removal, so the ticker is set by what the clock still runs.
    clock.updateTicker();
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    if (api.changes)
        api.changes->record(call.client, u"deleted the "_s + label + u" from the time log"_s,
                            EntryReverts::restore(clock, before));
    // The reply names the duration and project, not the id it was asked with.
    return HTTPResponse::json(QJsonObject{{u"deleted"_s, label}});
}
