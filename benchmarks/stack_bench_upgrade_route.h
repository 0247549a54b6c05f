#pragma once

#include "run_collector.h"

// The agent API's upgrades route over stack caches of 200 projects and 10,000
// packages: registered with the stack benchmarks, summed up after them.
namespace UpgradeRouteBench {

void registerCases();
void printSummary(const RunCollector& collector);

} // namespace UpgradeRouteBench
