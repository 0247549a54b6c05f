#pragma once

#include <QDateTime>

class ModelContext;

namespace CloudRows {
struct Batch;
}

namespace CloudStore {

// Meets the bench of this computer with an account on its first pull from it,
// in two steps around the applying of that pull's rows. Neither records a
// deletion nor saves; each returns how many objects it deleted.

// Before the rows are applied, and only when the account holds a bench (any
// row or deletion): the demo projects still exactly as seeded that the pull
// did not bring are deleted; a sample the user worked in stays and syncs.
// They go first, so that a deletion the pull brings is weighed against what
// stays here: a demo project about to go does not keep its category alive.
qsizetype dropDemoTheAccountLacks(ModelContext& context, const CloudRows::Batch& batch);

// Once the rows are applied, and only when the account holds a bench: a
// category made only here hands its projects to the account's category of
// the same name (in lower case; nothing trimmed) and goes. Moved projects are
// changed at the round's moment at least, since the sync's save stamps nothing.
qsizetype firstSyncReconcile(ModelContext& context, const CloudRows::Batch& batch, const QDateTime& now);

} // namespace CloudStore
