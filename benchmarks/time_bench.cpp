// The time log over the large bench's 100,000 entries: opening a month in the
// log window, and writing every entry as CSV; and the week plan of the large
// bench.

#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench_builder.h"
#include "platform/defaults.h"
#include "tasks/plan_pool.h"
#include "tasks/week_card_list.h"
#include "tasks/week_pool_cache.h"
#include "tasks/week_view.h"
#include "time/time_export.h"
#include "time/time_keeper.h"
#include "time/time_log.h"
#include "timescreens/time_log_view.h"
#include "ui/styled_label.h"
#include "widget_bench.h"

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr double aimMilliseconds = 200;
constexpr double weekAimMilliseconds = 50;
// Inside the bench's second month, which its entries fill.
const QDateTime benchNow(QDate(2026, 2, 15), QTime(12, 0), Qt::UTC);

struct TimeWorld {
    QTemporaryDir dir;
    QString path = buildBench(dir.filePath(QStringLiteral("bench.store")), largeBench);
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    QWidget host;

    TimeWorld() { WidgetBenchApp::showHost(host, QSize(760, 560)); }

    std::unique_ptr<ModelContext> open() const { return openBuiltBench(path); }

    std::unique_ptr<TimeKeeper> clockOver(ModelContext& context)
    {
        auto clock = std::make_unique<TimeKeeper>(
            context, defaults,
            TimeKeeper::Setup{
                .currentDate = [] { return benchNow; },
                .currentCalendar = [] { return Calendar(QStringLiteral("UTC"), QStringLiteral("en_US")); }});
        clock->setNow(benchNow);
        return clock;
    }
};

TimeWorld* world = nullptr;

// The bench logs a 30-minute entry every minute from 5 January on, so the work
// month of February holds one entry for each of its minutes.
const QString monthTotal = TimeKeeper::formatClock(28 * 24 * 60 * 1800.0);

// Whether the month's total came out right.
bool openMonth(TimeKeeper& clock)
{
    TimeLogView view(clock, &world->host);
    view.resize(world->host.size());
    view.log().setRange(LogRange::thisMonth);
    view.show();
    WidgetBenchApp::settle();
    const auto* total = view.findChild<StyledLabel*>(QStringLiteral("timeLogTotal"));
    return total && total->text() == monthTotal;
}

// The log opened on a month of a bench just opened: every entry and run is read from the file.
void openMonthCold(benchmark::State& s)
{
    for (auto _ : s) {
        const std::unique_ptr<ModelContext> context = world->open();
        const std::unique_ptr<TimeKeeper> clock = world->clockOver(*context);
        if (!openMonth(*clock)) {
            s.SkipWithError("the month's total is wrong");
            break;
        }
    }
}

// Again with the entries in memory, as when the window opens a second time.
void openMonthWarm(benchmark::State& s)
{
    const std::unique_ptr<ModelContext> context = world->open();
    const std::unique_ptr<TimeKeeper> clock = world->clockOver(*context);
    openMonth(*clock);
    for (auto _ : s) {
        if (!openMonth(*clock)) {
            s.SkipWithError("the month's total is wrong");
            break;
        }
    }
}

// Every entry of the bench written as CSV, from the window that shows them.
void exportAll(benchmark::State& s)
{
    const std::unique_ptr<ModelContext> context = world->open();
    const std::unique_ptr<TimeKeeper> clock = world->clockOver(*context);
    const QList<TimeEntry*> entries = clock->allEntries();
    const Calendar calendar = clock->currentCalendar();
    // The log exports what it shows, so the entries' runs are in memory already.
    qsizetype written = TimeExport::csv(entries, benchNow, calendar).size();
    for (auto _ : s) {
        const QString text = TimeExport::csv(entries, benchNow, calendar);
        written = text.size();
        benchmark::DoNotOptimize(text);
    }
    if (entries.size() != largeBench.entries || written == 0)
        s.SkipWithError("not every entry was exported");
}

// The week plan of the large bench on a store just opened: its days, its pool
// of 18,000 tasks and its counts, laid out in a window.
void openWeekPlan(benchmark::State& s)
{
    AppWide wide(world->defaults);
    for (auto _ : s) {
        const std::unique_ptr<ModelContext> context = world->open();
        AppState state(wide, std::nullopt, std::nullopt);
        state.week().setWeekAnchor(benchNow);
        WeekPoolCache stored(*context);
        WeekView view(state, *context, stored, &world->host);
        view.resize(1280, 800);
        view.show();
        WidgetBenchApp::settle();
        if (view.pool()->list()->cards().isEmpty())
            s.SkipWithError("the pool showed no card");
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    std::fprintf(stderr, "Building the bench...\n");
    TimeWorld built;
    world = &built;

    benchmark::RegisterBenchmark("time_log/open_month_cold", openMonthCold)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("time_log/open_month_warm", openMonthWarm)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("time_log/export_csv_all", exportAll)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("week_plan/open", openWeekPlan)->Unit(benchmark::kMillisecond);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\na bench of %d time entries (aim: under %.0f ms each):\n", largeBench.entries, aimMilliseconds);
    std::printf("  opening a month in the time log on a bench just opened: %s ms\n",
                RunCollector::figure(collector.time("time_log/open_month_cold")).c_str());
    std::printf("  opening it again with the entries in memory: %s ms\n",
                RunCollector::figure(collector.time("time_log/open_month_warm")).c_str());
    std::printf("  exporting every entry as CSV: %s ms\n",
                RunCollector::figure(collector.time("time_log/export_csv_all")).c_str());
    std::printf("  opening the week plan of the large bench: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("week_plan/open")).c_str(), weekAimMilliseconds);
    return collector.anyFailed() ? 1 : 0;
}
