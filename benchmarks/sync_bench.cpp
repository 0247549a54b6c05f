// The cloud sync's hot paths on the large bench, each against a reference run
// in the same process. Prints every figure and the ratios at the end.

#include "bench_builder.h"
#include "run_collector.h"
#include "sync_bench_apart.h"
#include "sync_bench_bench_file.h"
#include "sync_bench_change_feed.h"
#include "sync_bench_rounds.h"

#ifdef WITH_SECRET_SERVICE
#include "secret_service_session.h"
#endif

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
#ifdef WITH_SECRET_SERVICE
    enterSecretServiceSession(argc, argv);
    qputenv("TAVRIN_TEST_HOST", "1");
#endif
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::fprintf(stderr, "Building the large bench...\n");
    const QString largeStore = buildBench(dir.filePath(QStringLiteral("large.store")), largeBench);
    registerBenchFileCases(largeStore);
#ifdef WITH_SECRET_SERVICE
    registerChangeFeedCases();
    registerApartCases(largeStore, dir.path());
    registerSyncRoundCases(largeStore);
#endif
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    printBenchFileFigures(collector);
#ifdef WITH_SECRET_SERVICE
    printChangeFeedFigures(collector);
    printApartFigures();
    printSyncRoundFigures(collector);
    endApartCases();
    endSyncRoundCases();
#endif
    return collector.anyFailed() ? 1 : 0;
}
