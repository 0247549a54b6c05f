/*
 * Builds the closures that undo a change to the time log. They hold snapshots, not entries,
 * because an entry may be gone by the time a revert runs; an entry the write left behind is then
 * found again by id and compared with its snapshot. So a closure must be made while the entry
 * still is as the write left it. It returns nothing when done or when there is nothing to undo,
 * and a sentence when it refuses.
 */
#include "agentapi/entry_reverts.h"

#include "model/id_lookup.h"
#include "model/time_entry.h"
#include "platform/store/model_context.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using Snapshot = TimeKeeper::EntrySnapshot;

QString changedSince(const Snapshot& entry)
{
    return u"The time entry on "_s + entry.projectName + u" was edited after that change, so it was left as it is."_s;
}

// The live entry that the write left as `left`: none when it has gone since,
// the refusal when it has changed since.
std::expected<TimeEntry*, QString> asLeft(TimeKeeper& clock, const Snapshot& left)
{
    TimeEntry* entry = fetchWithId<TimeEntry>(left.id, clock.context());
    // An entry that has gone is not an error but a null pointer, so callers check the result first
    // and the pointer after.
    if (entry && clock.snapshot(*entry) != left)
        return std::unexpected(changedSince(left));
    return entry;
}

} // namespace

AgentChanges::Revert EntryReverts::removeMade(TimeKeeper& clock, const TimeEntry& made,
                                              std::optional<TimeKeeper::EntrySnapshot> stopped)
{
    // The snapshot is taken now, not when the revert runs. QPointer turns null once the clock is
    // destroyed, and a revert that outlives it does nothing.
    return [clock = QPointer(&clock), made = clock.snapshot(made), stopped]() -> std::optional<QString> {
        if (!clock)
            return std::nullopt;
        const std::expected<TimeEntry*, QString> entry = asLeft(*clock, made);
        if (!entry)
            return entry.error();
        std::expected<TimeEntry*, QString> resumed = nullptr;
        // Both entries are checked before either is touched, so a refusal over the stopped one
        // leaves the made one in place too.
        if (stopped) {
            resumed = asLeft(*clock, *stopped);
            if (!resumed)
                return resumed.error();
        }
        // The made entry goes before the stopped one is resumed, so the two never run side by
        // side. If it has gone already, the stopped one is still resumed.
        if (*entry) {
            clock->context().remove(*entry);
            clock->save();
            clock->updateTicker();
        }
        if (*resumed)
            clock->resume(**resumed);
        return std::nullopt;
    };
}

AgentChanges::Revert EntryReverts::resumeStopped(TimeKeeper& clock, const TimeEntry& stopped)
{
    std::optional<Snapshot> left;
    if (!stopped.isDeleted())
        left = clock.snapshot(stopped);
    return [clock = QPointer(&clock), left]() -> std::optional<QString> {
        if (!clock || !left)
            return std::nullopt;
        const std::expected<TimeEntry*, QString> entry = asLeft(*clock, *left);
        if (!entry)
            return entry.error();
        if (*entry)
            clock->resume(**entry);
        return std::nullopt;
    };
}

AgentChanges::Revert EntryReverts::restore(TimeKeeper& clock, TimeKeeper::EntrySnapshot before,
                                           std::optional<TimeKeeper::EntrySnapshot> after)
{
    return [clock = QPointer(&clock), before = std::move(before), after]() -> std::optional<QString> {
        if (!clock)
            return std::nullopt;
        // Without `after` the write was a deletion: there is no entry to compare, and the restore
        // goes ahead.
        if (after) {
            // Bringing back an entry deleted since would undo the person's deletion.
            const std::expected<TimeEntry*, QString> entry = asLeft(*clock, *after);
            if (!entry || !*entry)
                return changedSince(*after);
        }
        clock->restore(before);
        return std::nullopt;
    };
}
