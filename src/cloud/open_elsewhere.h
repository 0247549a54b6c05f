#pragma once

#include "cloud/sync_records.h"

#include <QDateTime>
#include <QHash>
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

} // namespace CloudStore
