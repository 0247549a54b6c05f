#include "model/bench_save.h"

#include "model/tombstone.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"

std::expected<void, StoreError> saveBench(ModelContext& context, const QDateTime& now)
{
    // A write still on the pool (a sync's, unstamped) is saved already: its
    // objects are no edits of the user's to stamp.
    context.settleWrite();
    Tombstone::stampPendingChanges(context, now);
    // Only a save that wrote something shows the store takes writes again.
    if (!context.hasChanges())
        return {};
    auto saved = context.save();
    if (saved)
        StoreHealth::shared().clear();
    else
        StoreHealth::shared().record(saved.error(), QStringLiteral("saving"));
    return saved;
}
