#pragma once

#include "cloud/sync_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

class ModelContext;

namespace CloudStore {

// A clock counts as running elsewhere only this long after its start.
inline constexpr qint64 openClockSeconds = 43200;

// What one pull says about the clocks of other computers, per pulled time
// session: a clock to show (open, started less than twelve hours before
// `now`, on an entry and project known here), none to forget (ended, or too
// old), or no key where nothing is decided. A session this store holds counts
// as this computer's own only while its entry carries this computer's tag or
// none: a run tagged with another computer is that computer's clock, shown as
// running there, and this computer's clock never takes it up. Changes nothing.
QHash<QUuid, std::optional<ElsewhereClock>> openElsewhere(const CloudRows::Batch& batch, ModelContext& context,
                                                          const QDateTime& now, const QUuid& thisComputer);

// `openElsewhere` in its three parts, of which only the second reads the
// store: the first and the last read the pulled sessions alone, and may run
// on the pool, as a first sync's hundred thousand of them would hold the
// interface thread.
// The open sessions among the pulled ones, and the entries they name.
struct OpenSessions {
    QList<QUuid> sessions;
    QList<QUuid> entries;
};
OpenSessions openSessions(const QList<CloudRows::TimeSessionRow>& sessions, const QDateTime& now);
// What the store says of them: which are this computer's own, and the
// project of each entry it holds, none for an entry without one.
struct ClocksHere {
    QSet<QUuid> ownSessions;
    QHash<QUuid, std::optional<QUuid>> projectOfEntry;
};
ClocksHere clocksHere(const OpenSessions& open, ModelContext& context, const QUuid& thisComputer);
QHash<QUuid, std::optional<ElsewhereClock>> clocksOf(const QList<CloudRows::TimeSessionRow>& sessions,
                                                     const QDateTime& now, const ClocksHere& here);

} // namespace CloudStore
