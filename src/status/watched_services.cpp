/*
 * Reads the service rows from the store and returns them as snapshots ordered by sortOrder.
 */
#include "status/watched_services.h"

#include "model/tavrin_service.h"
#include "platform/store/model_context.h"

#include <algorithm>

QList<ServiceSnapshot> watchedServices(const ModelContext& context)
{
    auto services = context.fetch<TavrinService>();
    // A failed fetch gives the same empty list as no rows.
    if (!services)
        return {};
    std::ranges::stable_sort(*services, {}, &TavrinService::sortOrder);
    QList<ServiceSnapshot> snapshots;
    for (const TavrinService* service : *services)
        snapshots.append(ServiceSnapshot(*service));
    return snapshots;
}
