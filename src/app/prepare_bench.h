#pragma once

#include "app/startup_host.h"
#include "app/store_container.h"

#include <QList>

#include <functional>

class Defaults;
class ModelContext;

// The start-up work on the store, one step a function, in order. For the user:
// the default categories and the demo bench once per store ("didSeedStore"), a
// save, the retired backlog folded into To do, old single-day plans carried
// over once per user ("didCarryPlannedDays"), and attachments whose task has
// gone cleared, but only from a store that was kept: a store in memory or one
// made in place of a damaged file knows none of the attachment folders on disk,
// which still belong to the old store. Under the test host there are no steps:
// the store stays exactly as the test leaves it. A step that cannot run is
// logged and the next one runs.
//
// The app runs the steps after its first window has painted, one per turn of
// the event loop, so the window answers input between them; the views follow
// the store, so what a step changes shows when it is done.
QList<std::function<void()>> prepareBenchSteps(ModelContext& context, Defaults& defaults, StartupHost host,
                                               StoreContainer::Origin origin);

// All the steps at once.
void prepareBench(ModelContext& context, Defaults& defaults, StartupHost host, StoreContainer::Origin origin);
