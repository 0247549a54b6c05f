/*
 * Copies a service's fields once, so later changes to the service do not show.
 */
#include "stack/service_snapshot.h"

#include "model/tavrin_service.h"

ServiceSnapshot::ServiceSnapshot(const TavrinService& service)
    : id(service.id()), serviceID(service.serviceID()), sortOrder(service.sortOrder()), projects(service.projects()),
      lastAlertedIndicator(service.lastAlertedIndicator())
{}
