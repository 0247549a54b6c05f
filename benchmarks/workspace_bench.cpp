// The code workspace on a checkout of about 25,000 files made at start-up in a
// private temporary folder (one commit, a few files changed since):
//   - opening the checkout warm, from the workspace's creation to its first
//     scan applied with the tabs of its drafts restored, against
//     `git status --porcelain=v2` in the same checkout;
//   - a file rewritten on disk reaching its open, clean tab through the folder
//     watcher and a rescan, timed from the write to the tab showing the text.
// Each is repeated five times and the medians are printed with their aims.

#include "bench_git.h"
#include "code/workspace/code_workspace.h"
#include "platform/defaults.h"
#include "run_collector.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QString git;
QProcessEnvironment gitEnvironment;
QString checkoutFolder;
QString draftsRoot;
Defaults* defaults = nullptr;

constexpr int fileCount = 24'800;
// Files open in tabs, each with a draft, when the checkout is opened.
constexpr int tabCount = 8;

void runGit(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(gitEnvironment);
    process.setWorkingDirectory(checkoutFolder);
    process.start(git, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("git %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("could not write %s", qPrintable(path));
}

QString filePath(int index)
{
    return u"module%1/part%2/file%3.c"_s.arg(index / 500).arg(index / 50 % 10).arg(index);
}

void makeCheckout()
{
    for (int index = 0; index < fileCount; ++index) {
        const QString path = checkoutFolder + u'/' + filePath(index);
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        writeFile(path, "int value" + QByteArray::number(index) + " = " + QByteArray::number(index) + ";\n");
    }
    runGit({u"init"_s, u"--quiet"_s, u"--initial-branch=main"_s});
    runGit({u"add"_s, u"--all"_s});
    runGit({u"commit"_s, u"--quiet"_s, u"-m"_s, u"files"_s});
    for (int index = 0; index < fileCount; index += 2'000)
        writeFile(checkoutFolder + u'/' + filePath(index), "int changed;\n");
    // A checkout in use has an index git refreshed since its files were
    // written; one written in the same second as them makes every file
    // suspect, and each scan would read them all.
    runGit({u"status"_s, u"--porcelain=v2"_s});
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void openCheckout(benchmark::State& state)
{
    const Drafts drafts(draftsRoot);
    for (int index = 0; index < tabCount; ++index)
        drafts.save({filePath(index * 7 + 1), std::nullopt, u"int edited;\n"_s, QDateTime::currentDateTimeUtc()},
                    checkoutFolder);
    // Once to warm the file system's caches.
    {
        CodeWorkspace warm{*defaults, Drafts(draftsRoot)};
        warm.openCheckout(checkoutFolder);
        waitFor([&] { return warm.tabs().size() == tabCount; });
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        CodeWorkspace workspace{*defaults, Drafts(draftsRoot)};
        workspace.openCheckout(checkoutFolder);
        const qint64 called = clock.nsecsElapsed();
        if (!waitFor([&] { return workspace.tabs().size() == tabCount; })) {
            state.SkipWithError("the tabs were not restored");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Where the time goes: the open call itself on the interface thread,
        // and the first scan, which runs beside the rest.
        state.counters["call_ms"] = double(called) / 1e6;
        state.counters["scan_ms"] = workspace.lastScanDuration() * 1e3;
    }
}

void gitStatus(benchmark::State& state)
{
    for (auto _ : state)
        runGit({u"status"_s, u"--porcelain=v2"_s});
}

void changeReachesTab(benchmark::State& state)
{
    CodeWorkspace workspace{*defaults, Drafts(draftsRoot)};
    workspace.openCheckout(checkoutFolder);
    const QString path = filePath(3);
    if (!waitFor([&] { return workspace.scan().has_value() && !workspace.isScanning(); })) {
        state.SkipWithError("no first scan");
        return;
    }
    workspace.open(path, CodeWorkspace::TabKind::kept);
    OpenFile* tab = workspace.tab(path);
    // Every repetition writes new text, so none finds its text already there.
    static int round = 0;
    for (auto _ : state) {
        // No scan under way and past the watcher's latency, so each change is
        // the first after a quiet spell, as an agent's edit after a pause is,
        // and only a scan started by it can bring it.
        waitFor([&] { return !workspace.isScanning(); });
        waitFor([] { return false; }, 700ms);
        waitFor([&] { return !workspace.isScanning(); });
        const QString text = u"int round%1;\n"_s.arg(++round);
        QElapsedTimer clock;
        clock.start();
        writeFile(checkoutFolder + u'/' + path, text.toUtf8());
        if (!waitFor([&] { return tab->editor().text() == text; })) {
            state.SkipWithError("the change did not reach the tab");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    const std::optional<BenchGit> found = BenchGit::in(dir.path());
    if (!found)
        return 1;
    git = found->program;
    gitEnvironment = found->environment;
    checkoutFolder = dir.filePath(u"checkout"_s);
    draftsRoot = dir.filePath(u"drafts"_s);
    Defaults settings(dir.filePath(u"settings.ini"_s));
    defaults = &settings;
    makeCheckout();

    benchmark::RegisterBenchmark("open_checkout/ours", openCheckout)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5);
    // git is timed around its process.
    benchmark::RegisterBenchmark("open_checkout/git_status", gitStatus)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("change_reaches_tab", changeReachesTab)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5);

    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const auto open = collector.time("open_checkout/ours", "median");
    const auto status = collector.time("open_checkout/git_status", "median");
    const auto change = collector.time("change_reaches_tab", "median");
    std::printf("\n%d files, %d tabs with drafts\n", fileCount, tabCount);
    std::printf(
        "open checkout (warm):       %s ms (aim: under 300 ms; git status: %s ms, ratio %s)\n",
        RunCollector::figure(open, "%.1f").c_str(), RunCollector::figure(status, "%.1f").c_str(),
        RunCollector::figure(collector.ratio("open_checkout/ours", "open_checkout/git_status", "median")).c_str());
    std::printf("change on disk reaches tab: %s ms (aim: under 1000 ms)\n",
                RunCollector::figure(change, "%.1f").c_str());
    return collector.anyFailed() ? 1 : 0;
}
