#pragma once

#include "run_collector.h"

// The stack section's widgets over stack caches of 200 projects and 10,000
// packages, each step against an empty stack: registered with the stack
// benchmarks, summed up after them. Needs the widget application.
namespace SectionBench {

void registerCases();
void printSummary(const RunCollector& collector);

} // namespace SectionBench
