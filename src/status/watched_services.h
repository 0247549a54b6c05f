#pragma once

#include "stack/service_snapshot.h"

#include <QList>

class ModelContext;

// The platforms the user watches, from the account's rows cached in the
// store: those not marked deleted, by their place on the services screen.
QList<ServiceSnapshot> watchedServices(const ModelContext& context);
