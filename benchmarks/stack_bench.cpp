// The stack's hot paths over caches the size of a large account, each against
// a reference measured in the same run; the figures and their aims at the end.

#include "run_collector.h"
#include "stack_bench_upgrade_route.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    UpgradeRouteBench::registerCases();
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    UpgradeRouteBench::printSummary(collector);
    return collector.anyFailed() ? 1 : 0;
}
