/*
 * Turns the id in an agent's request into the stored time entry, with a 400 for text that is no
 * UUID and a 404 for an id that no entry has.
 */
#include "agentapi/entry_lookup.h"

#include "agentapi/agent_text.h"
#include "model/id_lookup.h"
#include "model/time_entry.h"
#include "platform/uuid_text.h"
#include "time/time_keeper.h"

using namespace Qt::StringLiterals;

AgentAPI::Found<TimeEntry*> findEntry(const QString& text, TimeKeeper& clock)
{
    const std::optional<QUuid> id = parseUuid(AgentText::trimmedBlanks(text));
    if (!id)
        return std::unexpected(HTTPResponse::error(u"An entry is named by its id, from list_time."_s, 400));
    TimeEntry* entry = fetchWithId<TimeEntry>(*id, clock.context());
    if (!entry)
        return std::unexpected(HTTPResponse::error(u"No time entry with that id."_s, 404));
    return entry;
}
