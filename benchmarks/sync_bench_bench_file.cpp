#include "sync_bench_bench_file.h"

#include "cloud/bench_file.h"
#include "cloud/whole_bench.h"
#include "model/bench_schema.h"
#include "platform/store/model_context.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

// What the large bench's export gives, made once for the reading cases.
QByteArray exportedBytes;

std::unique_ptr<ModelContext> openStore(benchmark::State& state, const QString& path)
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), path, benchSchema()}});
    if (!context) {
        state.SkipWithError(qPrintable(context.error().message()));
        return nullptr;
    }
    return std::move(*context);
}

void exportBench(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        // A fresh store each time: the export starts from the file, as it
        // does in a running app whose objects are not all made yet.
        state.PauseTiming();
        auto context = openStore(state, path);
        state.ResumeTiming();
        if (!context)
            break;
        exportedBytes = BenchFile::encode(CloudStore::allRows(*context), QDateTime::currentDateTimeUtc());
        benchmark::DoNotOptimize(exportedBytes.data());
    }
}

void writeJsonAlone(benchmark::State& state)
{
    const QJsonDocument document = QJsonDocument::fromJson(exportedBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toJson(QJsonDocument::Indented));
}

void readBench(benchmark::State& state)
{
    for (auto _ : state) {
        auto document = BenchFile::decode(exportedBytes);
        if (!document) {
            state.SkipWithError(qPrintable(document.error().message()));
            break;
        }
        benchmark::DoNotOptimize(document->bench.tasks.size());
    }
}

void importIntoEmptyStore(benchmark::State& state)
{
    const auto document = BenchFile::decode(exportedBytes);
    if (!document) {
        state.SkipWithError(qPrintable(document.error().message()));
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto context = openStore(state, QString());
        state.ResumeTiming();
        if (!context)
            break;
        const auto brought = BenchFile::bringIn(*document, *context, {}, QDateTime::currentDateTimeUtc());
        if (!brought) {
            state.SkipWithError(qPrintable(brought.error().message()));
            break;
        }
    }
}

void readJsonAlone(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(exportedBytes).object().size());
}

} // namespace

void registerBenchFileCases(const QString& largeStore)
{
    // Each run is long enough on its own; the ratios are taken between the
    // medians of a few.
    const std::pair<const char*, std::function<void(benchmark::State&)>> cases[] = {
        {"bench_file/export", [largeStore](benchmark::State& s) { exportBench(s, largeStore); }},
        {"bench_file/write_json_alone", writeJsonAlone},
        {"bench_file/read", readBench},
        {"bench_file/read_json_alone", readJsonAlone},
        {"bench_file/import", importIntoEmptyStore},
    };
    for (const auto& [name, run] : cases)
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
}

void printBenchFileFigures(const RunCollector& collector)
{
    std::printf("bench file of the large bench (%.1f MB):\n", double(exportedBytes.size()) / 1e6);
    std::printf(
        "  export: %s ms, / writing the same JSON alone = %s (medians; aim: under 5000 ms)\n",
        RunCollector::figure(collector.time("bench_file/export", "median"), "%.0f").c_str(),
        RunCollector::figure(collector.ratio("bench_file/export", "bench_file/write_json_alone", "median")).c_str());
    std::printf(
        "  reading and checking: %s ms, / parsing the same JSON alone = %s (medians; aim: under 5000 ms)\n",
        RunCollector::figure(collector.time("bench_file/read", "median"), "%.0f").c_str(),
        RunCollector::figure(collector.ratio("bench_file/read", "bench_file/read_json_alone", "median")).c_str());
    std::printf("  bringing the read file into an empty store and saving: %s ms (median; aim: under 5000 ms with the "
                "reading)\n",
                RunCollector::figure(collector.time("bench_file/import", "median"), "%.0f").c_str());
}
