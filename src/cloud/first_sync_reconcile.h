#pragma once

#include <QDateTime>

class ModelContext;

namespace CloudRows {
struct Batch;
}

namespace CloudStore {

// Meets the bench of this computer with an account on its first pull from it,
// once that pull's rows are applied. Only when the account holds projects: the
// untouched demo projects the pull did not bring are deleted, and a category
// made only here hands its projects to the account's category of the same
// name (in lower case; nothing trimmed) and goes. Moved projects are changed
// at the round's moment at least, since the sync's save stamps nothing; no
// deletion is recorded. Saves nothing; returns how many objects it deleted.
qsizetype firstSyncReconcile(ModelContext& context, const CloudRows::Batch& batch, const QDateTime& now);

} // namespace CloudStore
