// The stack's hot paths over caches the size of a large account, each against
// a reference measured in the same run; the figures and their aims at the end.

#include "run_collector.h"
#include "stack_bench_section.h"
#include "stack_bench_upgrade_route.h"
#include "widget_bench.h"

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    SectionBench::registerCases();
    UpgradeRouteBench::registerCases();
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);
    SectionBench::printSummary(collector);
    UpgradeRouteBench::printSummary(collector);
    return collector.anyFailed() ? 1 : 0;
}
