#include "agentapi/agent_routes.h"

#include "agentapi/agent_changes.h"
#include "agentapi/entry_reverts.h"
#include "agentapi/records/timer_dto.h"
#include "agentapi/summary_words.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "time/time_keeper.h"

using namespace Qt::StringLiterals;

HTTPResponse AgentRoutes::stopTimer(AgentAPI& api, const AgentAPI::Call& call)
{
    if (!api.clock)
        return AgentAPI::noClock();
    TimeKeeper& clock = *api.clock;
    const TimeSession* session = clock.runningSession();
    TimeEntry* entry = session ? session->entry() : nullptr;
    if (!entry)
        return HTTPResponse::json(TimerDTO(clock).toJson());

    const QString summary = u"stopped the clock on "_s + entry->projectTitle() + u" after "_s +
                            SummaryWords::durationText(entry->seconds(clock.currentDate()));
    // Clears the sleep pause, stops now, saves and settles the ticker; a run of
    // five seconds or less is dropped, with its entry when it was the only run.
    clock.stopAndSave();
    if (auto saved = api.saveWrite(); !saved)
        return saved.error();
    if (api.changes)
        api.changes->record(call.client, summary, EntryReverts::resumeStopped(clock, *entry));
    return HTTPResponse::json(TimerDTO(clock).toJson());
}
