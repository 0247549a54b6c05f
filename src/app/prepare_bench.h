#pragma once

#include "app/store_container.h"

class Defaults;
class ModelContext;

// Whether this run works for the user or carries the tests.
enum class StartupHost { app, testHost };

// Brings the store into the shape the rest of the app expects before any
// window shows it; runs once per process, after the store opens. For the user:
// the default categories, the demo bench once per store ("didSeedStore"), a
// save, the retired backlog folded into To do, old single-day plans carried
// over once per user ("didCarryPlannedDays"), and attachments whose task has
// gone cleared, but only from a store that was kept: a store in memory or one
// made in place of a damaged file knows none of the attachment folders on disk,
// which still belong to the old store. Under the test host the store stays exactly as the test leaves
// it. Never fails: a step that cannot run is logged and the next one runs.
void prepareBench(ModelContext& context, Defaults& defaults, StartupHost host, StoreContainer::Origin origin);
