// The planning boards on the large bench: building a board and moving a card
// by a drop, from the drop to the saved store and the board shown again.
// Each case is a function over one BoardWorld, registered in main(); a board
// of another kind adds its own cases the same way.

#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench_builder.h"
#include "board/board_column.h"
#include "board/board_drop.h"
#include "board/board_view.h"
#include "model/project_figures_cache.h"
#include "platform/defaults.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/week_drag.h"
#include "time/time_keeper.h"
#include "widget_bench.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

constexpr double aimMilliseconds = 50;
// One project holding every task: the task board of a busy project.
constexpr BenchSize busyProject{1, 2'000, 0, 0};

// The large bench opened once, with a window's state and a window-sized host.
struct BoardWorld {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<AppWide> wide;
    std::unique_ptr<AppState> state;
    QWidget host;

    std::unique_ptr<TimeKeeper> clock;

    explicit BoardWorld(BenchSize size = largeBench)
        : path(buildBench(dir.filePath(QStringLiteral("bench.store")), size)), context(open())
    {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.ini")));
        wide = std::make_unique<AppWide>(*defaults);
        state = std::make_unique<AppState>(*wide, std::nullopt, std::nullopt);
        clock = std::make_unique<TimeKeeper>(*context, *defaults);
        WidgetBenchApp::showHost(host, QSize(1280, 780));
    }

    std::unique_ptr<ModelContext> open() const { return openBuiltBench(path); }
};

BoardWorld* world = nullptr;
BoardWorld* busy = nullptr;

void showBoard(ModelContext& context)
{
    ProjectFiguresCache figures(context);
    BoardView board(*world->state, context, figures, &world->host);
    board.resize(world->host.size());
    board.show();
    WidgetBenchApp::settle();
}

// On a bench just opened, every card's project, tasks and time are read from the file.
void buildProjectBoardCold(benchmark::State& s)
{
    for (auto _ : s) {
        const std::unique_ptr<ModelContext> context = world->open();
        showBoard(*context);
    }
}

// Again on a bench whose objects are in memory, as after any change.
void buildProjectBoardWarm(benchmark::State& s)
{
    showBoard(*world->context);
    for (auto _ : s)
        showBoard(*world->context);
}

// Drops `text` on the column `target` gives, again and again, each drop shown
// again from the store as a window shows it: the time from a drop by hand to
// the saved store and the board drawn anew.
template <class Board>
void timeDrops(benchmark::State& s, Board& board, const QString& text, const std::function<QWidget*()>& target)
{
    board.resize(world->host.size());
    board.show();
    WidgetBenchApp::settle();
    QMimeData mime;
    mime.setText(text);
    for (auto _ : s) {
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(target())->event(&drop);
        if (!drop.isAccepted()) {
            s.SkipWithError("the drop was not taken");
            return;
        }
        board.rebuild();
        WidgetBenchApp::settle();
    }
}

// One card goes back and forth between two columns, so every drop moves it.
void moveProjectCard(benchmark::State& s)
{
    ProjectFiguresCache figures(*world->context);
    BoardView board(*world->state, *world->context, figures, &world->host);
    Project& moved = *world->context->fetch<Project>().value().first();
    timeDrops(s, board, BoardDrop::payloadText(moved),
              [&] { return board.columns()[moved.stage() == Stage::idea ? 2 : 0]; });
}

// The project page opening the task board of a project with 2,000 tasks.
void openBusyTaskBoard(benchmark::State& s)
{
    Project& project = *busy->context->fetch<Project>().value().first();
    for (auto _ : s) {
        TaskBoard board(*busy->state, *busy->context, *busy->clock, project, &busy->host);
        board.resize(busy->host.size());
        board.show();
        WidgetBenchApp::settle();
    }
}

// One task card goes back and forth between To do and In progress, so every drop moves it.
void moveTaskCard(benchmark::State& s)
{
    Project& project = *world->context->fetch<Project>().value().first();
    TaskBoard board(*world->state, *world->context, *world->clock, project, &world->host);
    ProjectTask& moved = *project.liveTasks().first();
    timeDrops(s, board, WeekDrag::payload(moved),
              [&] { return board.columns()[moved.column() == TaskColumn::todo ? 1 : 0]; });
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    std::fprintf(stderr, "Building the bench...\n");
    BoardWorld built;
    world = &built;
    BoardWorld busyBuilt(busyProject);
    busy = &busyBuilt;

    benchmark::RegisterBenchmark("project_board/build_cold", buildProjectBoardCold)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("project_board/build_warm", buildProjectBoardWarm)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("project_board/drop_to_saved", moveProjectCard)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("task_board/open_busy", openBusyTaskBoard)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("task_board/drop_to_saved", moveTaskCard)->Unit(benchmark::kMillisecond);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\na bench of %d projects and %d tasks (aim: under %.0f ms each):\n", largeBench.projects,
                largeBench.tasks, aimMilliseconds);
    std::printf("  building the project board on a bench just opened: %s ms\n",
                RunCollector::figure(collector.time("project_board/build_cold")).c_str());
    std::printf("  building it again with the bench in memory: %s ms\n",
                RunCollector::figure(collector.time("project_board/build_warm")).c_str());
    std::printf("  moving a project card, drop to saved and shown: %s ms\n",
                RunCollector::figure(collector.time("project_board/drop_to_saved")).c_str());
    std::printf("  opening the task board of a project with %d tasks: %s ms\n", busyProject.tasks,
                RunCollector::figure(collector.time("task_board/open_busy")).c_str());
    std::printf("  moving a task card, drop to saved and shown: %s ms\n",
                RunCollector::figure(collector.time("task_board/drop_to_saved")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
