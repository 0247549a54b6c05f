// The code section over a checkout of 25,000 files made at start-up in a
// private temporary folder, one folder of it holding 5,000 files:
//   - the section shown again once made (warm), to its paint, against the
//     first showing of a new section over the same workspace;
//   - the folder of 5,000 files shown open and the section painted, as a
//     frame of the tree would be;
//   - a file opened in a tab to the section's next paint;
//   - a step to the next of 20 open tabs to the next paint;
//   - the memory the process holds with 20 tabs open, against before the
//     workspace was made.
// The sidebar's tree and the main pane's editor are placed by the section but
// drawn by their own widgets; as those fill in, these figures cover them.

#include "checkout_bench_folder.h"
#include "codeview/code_view.h"
#include "run_collector.h"
#include "widget_bench.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int fileCount = 25'000;
constexpr int bigFolderCount = 5'000;
constexpr int tabCount = 20;
constexpr double showAim = 300;
constexpr double frameAim = 16;
constexpr double openAim = 50;
constexpr double memoryAim = 300;

QString checkoutFolder;
QWidget* host = nullptr;
CodeWorkspace* workspace = nullptr;
CodeView* view = nullptr;

QString filePath(int index)
{
    if (index < bigFolderCount)
        return u"big/file%1.c"_s.arg(index);
    return u"module%1/part%2/file%3.c"_s.arg(index / 500).arg(index / 50 % 10).arg(index);
}

void makeCheckout(const BenchGit& git)
{
    for (int index = 0; index < fileCount; ++index) {
        const QString path = checkoutFolder + u'/' + filePath(index);
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("could not write %s", qPrintable(path));
        file.write("int value" + QByteArray::number(index) + " = " + QByteArray::number(index) + ";\n");
    }
    for (const QStringList& arguments :
         {QStringList{u"init"_s, u"--quiet"_s, u"--initial-branch=main"_s}, QStringList{u"add"_s, u"--all"_s},
          QStringList{u"commit"_s, u"--quiet"_s, u"-m"_s, u"files"_s}, QStringList{u"status"_s, u"--porcelain=v2"_s}}) {
        QProcess process;
        process.setProcessEnvironment(git.environment);
        process.setWorkingDirectory(checkoutFolder);
        process.start(git.program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            qFatal("git failed: %s", process.readAllStandardError().constData());
    }
}

// Lays out and paints the host at once, as the next frame would.
void paint()
{
    WidgetBenchApp::settle();
    host->repaint();
}

void showWarm(benchmark::State& state)
{
    for (auto _ : state) {
        view->hide();
        paint();
        const auto start = std::chrono::steady_clock::now();
        view->show();
        paint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
    }
}

void showFirst(benchmark::State& state)
{
    for (auto _ : state) {
        view->hide();
        const auto start = std::chrono::steady_clock::now();
        auto fresh = std::make_unique<CodeView>(*workspace, CodeUpkeep::Options{}, host);
        fresh->setGeometry(host->rect());
        fresh->show();
        paint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        fresh.reset();
        view->show();
    }
}

void expandBigFolder(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        workspace->treeFolders().revealFolder(u"big"_s);
        paint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
    }
}

void openFile(benchmark::State& state)
{
    int next = bigFolderCount;
    for (auto _ : state) {
        const QString path = filePath(next++);
        const auto start = std::chrono::steady_clock::now();
        workspace->open(path, CodeWorkspace::TabKind::preview);
        paint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
    }
}

void switchTabs(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        workspace->openTabs().step(1);
        paint();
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
    makeCheckout(folder.git());
    const double before = WidgetBenchApp::residentMegabytes();

    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(1440, 900));
    host = &shown;
    CodeWorkspace& code = folder.workspace();
    workspace = &code;
    code.repositories().addRepository(checkoutFolder);
    if (!WidgetBenchApp::waitFor(
            [&] { return code.checkoutScan().scan().has_value() && !code.checkoutScan().isScanning(); }))
        qFatal("no first scan");
    CodeView section(code, CodeUpkeep::Options{}, &shown);
    section.setGeometry(shown.rect());
    section.show();
    view = &section;
    paint();

    benchmark::RegisterBenchmark("section/show_warm", showWarm)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("section/show_first", showFirst)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("tree/expand_5000", expandBigFolder)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("tab/open_to_paint", openFile)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("tab/switch", switchTabs)->Unit(benchmark::kMillisecond)->UseManualTime();

    // The window as it is in use: 20 files open in tabs that stay.
    for (int tab = 0; tab < tabCount; ++tab)
        code.open(filePath(bigFolderCount + 100 + tab), CodeWorkspace::TabKind::kept);
    paint();
    const double withTabs = WidgetBenchApp::residentMegabytes();
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe code section over %d files (one folder of %d):\n", fileCount, bigFolderCount);
    std::printf("  shown again, to its paint: %s ms (aim: under %.0f ms; a new section over the same workspace: %s "
                "ms, ratio %s)\n",
                RunCollector::figure(collector.time("section/show_warm")).c_str(), showAim,
                RunCollector::figure(collector.time("section/show_first")).c_str(),
                RunCollector::figure(collector.ratio("section/show_warm", "section/show_first")).c_str());
    std::printf("  the folder of %d files shown open, one frame: %s ms (aim: under %.0f ms)\n", bigFolderCount,
                RunCollector::figure(collector.time("tree/expand_5000")).c_str(), frameAim);
    std::printf("  a file opened to the next paint: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("tab/open_to_paint")).c_str(), openAim);
    std::printf("  the next of %d tabs, to the next paint: %s ms (aim: under %.0f ms)\n", tabCount,
                RunCollector::figure(collector.time("tab/switch")).c_str(), frameAim);
    std::printf("  memory with %d tabs open: %.0f MiB, %.0f MiB more than before the workspace (aim: under %.0f "
                "MiB)\n",
                tabCount, withTabs, withTabs - before, memoryAim);
    return collector.anyFailed() ? 1 : 0;
}
