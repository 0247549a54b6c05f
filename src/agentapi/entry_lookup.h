#pragma once

#include "agentapi/agent_api.h"

class TimeEntry;

// The entry an agent names by its id (blanks around it allowed), or the 400 or
// 404 refusal.
AgentAPI::Found<TimeEntry*> findEntry(const QString& text, TimeKeeper& clock);
