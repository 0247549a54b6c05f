#pragma once

#include "cloud/cloud_store.h"

namespace CloudStore {

// The schema version this build needs the account's database to have applied.
inline constexpr qint64 neededSchemaVersion = 36;

// The newest migration the account's database records as applied with none
// missing before it; none when it keeps no migration ledger (a 404) or the
// ledger is empty. Any other
// refusal, a reply that is no list of versions, and the session's or the
// network's failure come back as they are.
void checkSchema(const Handle& store, const QObject* context, Done<std::optional<qint64>> done);

} // namespace CloudStore
