// Opening a large bench (loading every object into the context) against reading
// the same rows with plain SQLite, and saving one edited task in a large bench
// against a small one. Prints the ratios at the end.

#include "bench_builder.h"
#include "model/bench_save.h"
#include "model/bench_schema.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"
#include "run_collector.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

// What it costs SQLite alone to hand over the same rows and columns; false when
// any table could not be read to its end.
bool readPlain(const QString& path)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    bool complete = opened;
    for (const EntityDescription* entity : benchSchema()) {
        if (!complete)
            break;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(entity->name()).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            complete = false;
            break;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(
                        QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, c)),
                                           sqlite3_column_bytes16(stmt, c) / 2));
                else
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
            }
        }
        complete = step == SQLITE_DONE;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return complete;
}

QString largePath, smallPath;

void openBench(benchmark::State& state)
{
    for (auto _ : state) {
        auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), largePath, benchSchema()}});
        if (!context) {
            state.SkipWithError(qPrintable(context.error().message()));
            break;
        }
        benchmark::DoNotOptimize(context);
        state.PauseTiming(); // letting go of the objects is not part of opening
        context->reset();
        state.ResumeTiming();
    }
}

void plainRead(benchmark::State& state)
{
    for (auto _ : state) {
        if (!readPlain(largePath)) {
            state.SkipWithError("SQLite could not read the bench");
            break;
        }
    }
}

void saveOneTask(benchmark::State& state, const QString& path)
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), path, benchSchema()}});
    if (!context) {
        state.SkipWithError(qPrintable(context.error().message()));
        return;
    }
    const auto tasks = (*context)->fetch<ProjectTask>();
    if (!tasks || tasks->isEmpty()) {
        state.SkipWithError("the bench has no task to edit");
        return;
    }
    ProjectTask* task = tasks->first();
    int round = 0;
    for (auto _ : state) {
        task->setTitle(QStringLiteral("Edited %1").arg(++round));
        if (!saveBench(**context)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::fprintf(stderr, "Building the benches...\n");
    largePath = buildBench(dir.filePath(QStringLiteral("large.store")), largeBench);
    smallPath = buildBench(dir.filePath(QStringLiteral("small.store")), smallBench);

    benchmark::RegisterBenchmark("open/context", openBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open/plain_sqlite", plainRead)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save_one_task/large", [](benchmark::State& s) {
        saveOneTask(s, largePath);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("save_one_task/small", [](benchmark::State& s) {
        saveOneTask(s, smallPath);
    })->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nopening a bench of %d projects, %d tasks, %d planned days, %d time entries with one session each:\n"
                "  context / plain SQLite read = %s\n",
                largeBench.projects, largeBench.tasks, largeBench.days, largeBench.entries,
                RunCollector::figure(collector.ratio("open/context", "open/plain_sqlite")).c_str());
    std::printf("saving one edited task: large bench / small bench = %s\n",
                RunCollector::figure(collector.ratio("save_one_task/large", "save_one_task/small")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
