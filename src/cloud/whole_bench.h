#pragma once

#include "platform/store/store_error.h"

#include <expected>

class ModelContext;

namespace CloudRows {
struct Batch;
}

namespace CloudStore {

// One row for every synced object of the bench, in store order, for no
// account (no user id): a table that cannot be read gives no rows. Runs that
// are still open stay out, and so do attachments; the deletions list is empty.
CloudRows::Batch allRows(ModelContext& context);

// Empties the bench, deletion log and attachment records included, without
// recording a deletion, leaves the seven default categories as a fresh store
// has them (every account holds its own), and saves. A save that fails is recorded in the store
// health with "clearing the bench", every deletion is taken back so the store
// holds the old bench whole, and the failure is returned: whoever clears the
// bench to take in another account's must stop there, or that account's first
// sync would meet the old bench.
std::expected<void, StoreError> clearBench(ModelContext& context);

} // namespace CloudStore
