#pragma once

#include "run_collector.h"

// The change feed's case of sync_bench: one task edited through the row
// tables by one client reaching a second client's change feed as its ring,
// against the edit's own round trip. Needs the stand-in backend and a Secret
// Service session (the session's refresh token lives in the keychain).
void registerChangeFeedCases();
void printChangeFeedFigures(const RunCollector& collector);
