#pragma once

#include "cloud/cloud_store.h"
#include "cloud/sync_records.h"

class ModelContext;

namespace CloudStore {

// One sync round between the bench and the signed-in account: checks the bench
// belongs to that account, pulls what changed since the marks, writes it into
// the store, pushes what changed here and hands back the new marks, counts,
// clocks running elsewhere and the account's settings to adopt. A failed
// round leaves the marks as they were, so the next one starts from the same
// place. `now` is taken just before the call; `thisComputer` is this
// computer's device id. The round has no guard against a second one: its
// caller runs one at a time.
void sync(const Handle& store, ModelContext& bench, const Marks& marks, const std::optional<Policy>& policy,
          const QDateTime& now, const QUuid& thisComputer, const QObject* context, Done<Result> done);

} // namespace CloudStore
