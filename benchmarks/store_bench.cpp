// On a large bench: opening the store to the answer of a first query, and
// reading every row through the context, each against plain SQLite doing the
// same; and saving one edited task in a large bench against a small one.
// Prints every figure and the ratios at the end.

#include "bench_builder.h"
#include "model/bench_save.h"
#include "model/bench_schema.h"
#include "model/project.h"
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

// Steps a statement to its end, taking every column as the context would; false
// when it could not be read to its end.
bool readAll(sqlite3_stmt* stmt)
{
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(QString::fromUtf16(
                    static_cast<const char16_t*>(sqlite3_column_text16(stmt, c)), sqlite3_column_bytes16(stmt, c) / 2));
            else
                benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
        }
    }
    return step == SQLITE_DONE;
}

// What it costs SQLite alone to hand over the rows of each statement, bound to
// the given text values.
bool readPlain(const QString& path, const QList<QPair<QByteArray, QStringList>>& statements)
{
    sqlite3* db = nullptr;
    bool complete = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    for (const auto& [sql, values] : statements) {
        sqlite3_stmt* stmt = nullptr;
        if (!complete || sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            complete = false;
            break;
        }
        for (qsizetype i = 0; i < values.size(); ++i)
            sqlite3_bind_text16(stmt, int(i) + 1, values[i].utf16(), int(values[i].size() * 2), SQLITE_TRANSIENT);
        complete = readAll(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return complete;
}

QList<QPair<QByteArray, QStringList>> everyTable()
{
    QList<QPair<QByteArray, QStringList>> statements;
    for (const EntityDescription* entity : benchSchema())
        statements.append(
            {QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(entity->name()).toUtf8(), {}});
    return statements;
}

// The first window's question: the projects still under way, in board order.
StoreRequest firstQuery()
{
    return {.predicate = StorePredicate::notEqual(QStringLiteral("stage"), rawText(Stage::done)),
            .sort = {{QStringLiteral("sortIndex")}, {QStringLiteral("createdAt")}}};
}

QList<QPair<QByteArray, QStringList>> firstQueryPlain()
{
    return {{"SELECT rowid, * FROM \"Project\" WHERE \"stage\" <> ?1 ORDER BY \"sortIndex\", \"createdAt\", rowid",
             {rawText(Stage::done)}}};
}

QString largePath, smallPath;

std::unique_ptr<ModelContext> openLarge(benchmark::State& state)
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), largePath, benchSchema()}});
    if (!context) {
        state.SkipWithError(qPrintable(context.error().message()));
        return nullptr;
    }
    return std::move(*context);
}

void openToFirstAnswer(benchmark::State& state)
{
    for (auto _ : state) {
        auto context = openLarge(state);
        if (!context)
            break;
        auto projects = context->fetch<Project>(firstQuery());
        if (!projects || projects->size() != largeBench.projects) {
            state.SkipWithError("the first query did not give every project");
            break;
        }
        state.PauseTiming(); // letting go of the objects is not part of opening
        context.reset();
        state.ResumeTiming();
    }
}

void readEveryRow(benchmark::State& state)
{
    for (auto _ : state) {
        auto context = openLarge(state);
        if (!context)
            break;
        qsizetype read = 0;
        for (const EntityDescription* entity : benchSchema()) {
            auto objects = context->fetchObjects(*entity, {});
            if (!objects) {
                state.SkipWithError(qPrintable(objects.error().message()));
                return;
            }
            read += objects->size();
        }
        if (read < largeBench.projects + largeBench.tasks + largeBench.days + 2 * largeBench.entries) {
            state.SkipWithError("the context did not read every row");
            break;
        }
        state.PauseTiming();
        context.reset();
        state.ResumeTiming();
    }
}

void plainRead(benchmark::State& state, const QList<QPair<QByteArray, QStringList>>& statements)
{
    for (auto _ : state) {
        if (!readPlain(largePath, statements)) {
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

    // Both sides start from the same state: the files read once into the page
    // cache, and the log the build left written back by a close.
    if (!ModelContext::open({StoreConfiguration{QStringLiteral("bench"), largePath, benchSchema()}}) ||
        !readPlain(largePath, everyTable())) {
        std::fprintf(stderr, "could not read the bench\n");
        return 1;
    }
    // A single run swings with whatever else the machine does; the ratios are
    // taken between the medians of several.
    constexpr int repetitions = 9;
    benchmark::RegisterBenchmark("first_answer/context", openToFirstAnswer)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions);
    benchmark::RegisterBenchmark("first_answer/plain_sqlite",
                                 [](benchmark::State& s) { plainRead(s, firstQueryPlain()); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions);
    benchmark::RegisterBenchmark("every_row/context", readEveryRow)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions);
    benchmark::RegisterBenchmark("every_row/plain_sqlite", [](benchmark::State& s) { plainRead(s, everyTable()); })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions);
    // A save waits for the disk, whose time swings more than the rest.
    benchmark::RegisterBenchmark("save_one_task/large", [](benchmark::State& s) { saveOneTask(s, largePath); })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(repetitions);
    benchmark::RegisterBenchmark("save_one_task/small", [](benchmark::State& s) { saveOneTask(s, smallPath); })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(repetitions);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf(
        "\na bench of %d projects, %d tasks, %d planned days, %d time entries with one session each:\n"
        "  opening to the first query's answer: context / plain SQLite = %s (medians; aim: at most 1.0)\n"
        "  reading every row: context / plain SQLite = %s (medians; aim: under 1.5)\n",
        largeBench.projects, largeBench.tasks, largeBench.days, largeBench.entries,
        RunCollector::figure(collector.ratio("first_answer/context", "first_answer/plain_sqlite", "median")).c_str(),
        RunCollector::figure(collector.ratio("every_row/context", "every_row/plain_sqlite", "median")).c_str());
    std::printf("saving one edited task: large bench %s us, small bench %s us, large / small = %s (medians)\n",
                RunCollector::figure(collector.time("save_one_task/large", "median"), "%.0f").c_str(),
                RunCollector::figure(collector.time("save_one_task/small", "median"), "%.0f").c_str(),
                RunCollector::figure(collector.ratio("save_one_task/large", "save_one_task/small", "median")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
