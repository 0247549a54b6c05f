#include "model/bench_save.h"

#include "model/tombstone.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"

std::expected<void, StoreError> saveBench(ModelContext& context, const QDateTime& now)
{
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
