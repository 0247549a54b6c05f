#pragma once

#include "agentapi/agent_changes.h"
#include "time/time_keeper.h"

#include <optional>

class TimeEntry;

// What the clock's and the time log's routes hand the log of agents' changes.
// Each revert finds its entries again by id and leaves everything as it is,
// with a sentence that says so, when an entry was changed after the write:
// time the person logged or corrected since is never thrown away.
namespace EntryReverts {

// Deletes the entry a start or a log made; after a start, reopens the entry
// that the start stopped (`stopped`, as the start left it), so its time runs on
// with the gap counted.
AgentChanges::Revert removeMade(TimeKeeper& clock, const TimeEntry& made,
                                std::optional<TimeKeeper::EntrySnapshot> stopped = std::nullopt);

// Reopens the entry a stop closed, as the stop left it; nothing when the stop
// dropped it as too short.
AgentChanges::Revert resumeStopped(TimeKeeper& clock, const TimeEntry& stopped);

// Puts an entry back as `before`: a corrected one (left by the write as
// `after`) or a deleted one (no `after`), which comes back under a new id.
AgentChanges::Revert restore(TimeKeeper& clock, TimeKeeper::EntrySnapshot before,
                             std::optional<TimeKeeper::EntrySnapshot> after = std::nullopt);

} // namespace EntryReverts
