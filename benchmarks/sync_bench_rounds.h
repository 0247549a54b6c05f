#pragma once

#include "run_collector.h"

#include <QString>

// The sync round's cases of sync_bench, against the stand-in backend on
// loopback: the large bench's first sync into an empty account against the
// same rows posted alone, the first sync from that account into an empty
// store against the same rows fetched alone, and a round with nothing changed
// against one read of a row table. Needs a Secret Service session (the
// session's refresh token lives in the keychain).
void registerSyncRoundCases(const QString& largeStore);
void printSyncRoundFigures(const RunCollector& collector);
// Lets go of the stand-in while the application still runs its events.
void endSyncRoundCases();
