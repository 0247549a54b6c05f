// The git panel over a checkout of 25,000 files made at start-up in a private
// temporary folder, 1,000 of them changed:
//   - a new panel over the state git's scan gave, to its first paint;
//   - one file staged from the panel to the paint that shows it staged,
//     against git's own `add` of the file and `status` in the same run.

#include "checkout_bench_folder.h"
#include "codeview/git_panel.h"
#include "run_collector.h"
#include "widget_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr int panelFileCount = 25'000;
constexpr int panelChangedCount = 1'000;
constexpr double panelPaintAim = 100;
constexpr double panelStageAim = 100;

QString panelCheckout;
const BenchGit* panelGit = nullptr;
QWidget* panelHost = nullptr;
CodeWorkspace* panelWorkspace = nullptr;

QString panelFile(int index)
{
    return u"module%1/part%2/file%3.c"_s.arg(index / 500).arg(index / 50 % 10).arg(index);
}

void writeFile(int index, const QByteArray& text)
{
    const QString path = panelCheckout + u'/' + panelFile(index);
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("could not write %s", qPrintable(path));
    file.write(text);
}

void runGit(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(panelGit->environment);
    process.setWorkingDirectory(panelCheckout);
    process.start(panelGit->program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("git failed: %s", process.readAllStandardError().constData());
}

void makePanelCheckout()
{
    for (int index = 0; index < panelFileCount; ++index)
        writeFile(index, "int value" + QByteArray::number(index) + ";\n");
    runGit({u"init"_s, u"--quiet"_s, u"--initial-branch=main"_s});
    runGit({u"add"_s, u"--all"_s});
    runGit({u"commit"_s, u"--quiet"_s, u"-m"_s, u"files"_s});
    // Every 25th file changed.
    for (int index = 0; index < panelChangedCount; ++index)
        writeFile(index * (panelFileCount / panelChangedCount), "int changed;\n");
}

qsizetype stagedCount()
{
    const std::optional<GitState>& state = panelWorkspace->git().state();
    return state ? state->staged.size() : -1;
}

void paintAfterScan(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GitPanel panel(*panelWorkspace, panelHost);
        panel.setGeometry(0, 0, 320, panelHost->height());
        panel.show();
        WidgetBenchApp::settle();
        panel.repaint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        if (panel.changeList().lines().size() != panelChangedCount + 1)
            state.SkipWithError("the panel did not list the changes");
    }
}

void stageOurs(benchmark::State& state)
{
    GitPanel panel(*panelWorkspace, panelHost);
    panel.setGeometry(0, 0, 320, panelHost->height());
    panel.show();
    const QString path = panelFile(0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        panel.stage(path);
        if (!WidgetBenchApp::waitFor([] { return stagedCount() == 1 && !panelWorkspace->git().busy(); }))
            state.SkipWithError("never staged");
        panel.repaint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        panel.unstage(path, GitState::Head::born);
        WidgetBenchApp::waitFor([] { return stagedCount() == 0 && !panelWorkspace->git().busy(); });
    }
}

void stageGit(benchmark::State& state)
{
    const QString path = panelFile(0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runGit({u"add"_s, u"--"_s, path});
        runGit({u"status"_s, u"--porcelain=v2"_s, u"--branch"_s, u"-z"_s});
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        runGit({u"restore"_s, u"--staged"_s, u"--"_s, path});
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    CheckoutBenchFolder folder;
    if (!folder.isValid())
        return 1;
    panelGit = &folder.git();
    panelCheckout = folder.path(u"checkout"_s);
    makePanelCheckout();
    // Our git runs take the same settings as the reference's.
    for (const QString& name : panelGit->environment.keys())
        qputenv(name.toUtf8().constData(), panelGit->environment.value(name).toUtf8());

    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(320, 900));
    panelHost = &shown;
    CodeWorkspace& code = folder.workspace();
    panelWorkspace = &code;
    code.repositories().addRepository(panelCheckout);
    code.git().read(code.checkout());
    if (!WidgetBenchApp::waitFor(
            [&] { return code.git().state() && code.git().state()->unstaged.size() == panelChangedCount; }))
        qFatal("no status of the checkout");

    benchmark::RegisterBenchmark("panel/paint_1000", paintAfterScan)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("stage/ours", stageOurs)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("stage/git", stageGit)->Unit(benchmark::kMillisecond)->UseManualTime();
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe git panel over %d files, %d of them changed:\n", panelFileCount, panelChangedCount);
    std::printf("  a new panel over the scanned state, to its paint: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("panel/paint_1000")).c_str(), panelPaintAim);
    std::printf("  one file staged to the paint showing it staged: %s ms (aim: under %.0f ms; git add and git status: "
                "%s ms, ratio %s)\n",
                RunCollector::figure(collector.time("stage/ours")).c_str(), panelStageAim,
                RunCollector::figure(collector.time("stage/git")).c_str(),
                RunCollector::figure(collector.ratio("stage/ours", "stage/git")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
