#pragma once

#include "agentapi/agent_api.h"

#include <QUuid>

class TimeEntry;

// The live time entry with this id among the clock's entries; none when there
// is none.
TimeEntry* entryWithID(TimeKeeper& clock, const QUuid& id);

// The entry an agent names by its id (blanks around it allowed), or the 400 or
// 404 refusal.
AgentAPI::Found<TimeEntry*> findEntry(const QString& text, TimeKeeper& clock);
