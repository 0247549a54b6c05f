#include "cloud/sync_error.h"

namespace CloudStore {

QString SyncError::errorDescription() const
{
    if (const SupabaseError* error = backend())
        return error->errorDescription();
    if (const Problem* found = problem())
        return found->errorDescription();
    return std::get<StoreError>(failure).message();
}

QString SyncError::logText() const
{
    if (const SupabaseError* error = backend())
        return error->logText();
    return errorDescription();
}

} // namespace CloudStore
