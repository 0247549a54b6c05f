// The delete-branch dialog over a repository of 500 local branches, made at
// start-up in a private temporary folder: the dialog made, laid out and
// painted over a window, against listing the same branches through git, which
// the workspace does before the dialog can list them.

#include "checkout_bench_folder.h"
#include "code/workspace/branch_deletion.h"
#include "codeview/delete_dialog.h"
#include "git/git_branches.h"
#include "run_collector.h"
#include "widget_bench.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The branches made besides main: the workspace has to list 501 local ones, while the dialog is
// expected to show 500 rows.
constexpr int branchCount = 500;
// Milliseconds, printed beside the result. No code here compares a time with it.
constexpr double openAim = 100;

// A benchmark function receives nothing but its State, so main() sets these before the run starts.
QString checkoutFolder;
QWidget* host = nullptr;
CodeWorkspace* workspace = nullptr;

// Runs one git command in the checkout and waits for it without a time limit. A failed command
// ends the program, since later steps build on its result.
void gitIn(const BenchGit& git, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(git.environment);
    process.setWorkingDirectory(checkoutFolder);
    process.start(git.program, arguments);
    process.write(input);
    // Closing the channel gives git the end of its input. Without it `update-ref --stdin` would
    // wait for more lines and the endless wait below would not return.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("git failed: %s", process.readAllStandardError().constData());
}

void makeRepository(const BenchGit& git)
{
    QDir().mkpath(checkoutFolder);
    gitIn(git, {u"init"_s, u"--quiet"_s, u"--initial-branch=main"_s});
    // Every ref made below points to HEAD, which names no commit until this one exists.
    gitIn(git, {u"commit"_s, u"--quiet"_s, u"--allow-empty"_s, u"-m"_s, u"first"_s});
    QByteArray refs;
    for (int index = 0; index < branchCount; ++index)
        refs += "create refs/heads/task/" + QByteArray::number(index) + "-a-branch-of-some-length HEAD\n";
    // One process creates all the refs from its input, such as
    // refs/heads/task/7-a-branch-of-some-length for index 7, instead of one process for each
    // branch.
    gitIn(git, {u"update-ref"_s, u"--stdin"_s}, refs);
}

void openDialog(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto dialog = std::make_unique<DeleteDialog>(
            u"repository"_s, new BranchDeletion(workspace->branchWork(), workspace->repositoryCheckouts()), [] {},
            host);
        dialog->show();
        WidgetBenchApp::settle();
        // Paints before returning, so the clock is read after the drawing and not merely after a
        // request for it.
        host->repaint();
        // Manual times are given in seconds: 50 ms is passed as 0.05. The row check and the
        // dialog's destruction come after the reading and are not counted.
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        if (dialog->rows().size() != branchCount)
            state.SkipWithError("the dialog does not list every branch");
    }
}

void listWithGit(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(GitBranches::list(checkoutFolder));
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    CheckoutBenchFolder folder;
    if (!folder.isValid())
        return 1;
    checkoutFolder = folder.path(u"checkout"_s);
    makeRepository(folder.git());

    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(1440, 900));
    host = &shown;
    CodeWorkspace& code = folder.workspace();
    workspace = &code;
    code.repositories().addRepository(checkoutFolder);
    // The 500 task branches and main. Opening the dialog before the listing is complete would time
    // a shorter list and fail its row check.
    if (!WidgetBenchApp::waitFor([&] { return code.branchWork().branches().local.size() == branchCount + 1; }))
        qFatal("the branches were not listed");

    benchmark::RegisterBenchmark("delete_branch/open_to_paint", openDialog)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("git/list_branches", listWithGit)->Unit(benchmark::kMillisecond)->UseManualTime();
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe delete-branch dialog over %d branches:\n", branchCount);
    std::printf("  made and painted: %s ms (aim: under %.0f ms; listing them with git: %s ms, ratio %s)\n",
                RunCollector::figure(collector.time("delete_branch/open_to_paint")).c_str(), openAim,
                RunCollector::figure(collector.time("git/list_branches")).c_str(),
                RunCollector::figure(collector.ratio("delete_branch/open_to_paint", "git/list_branches")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
