// The code workspace on a checkout of about 25,000 files made at start-up in a
// private temporary folder (one commit, a few files changed since):
//   - opening the checkout warm, from the workspace's creation to its first
//     scan applied with the tabs of its drafts restored, against
//     `git status --porcelain=v2` in the same checkout;
//   - a file rewritten on disk reaching its open, clean tab through the folder
//     watcher and a rescan, timed from the write to the tab showing the text;
//   - replace across 1,000 source files of a few kilobytes each, some of them
//     open in tabs, once for a literal text and once for a regular
//     expression, against `sed -i` doing the same to the same files, and
//     against `sed -i` followed by `sync`, which like ours leaves the files
//     on the disk for good.
// Each is repeated five times and the medians are printed with their aims.

#include "bench_git.h"
#include "event_wait.h"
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
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace std::string_literals;

QString git;
QProcessEnvironment gitEnvironment;
QString checkoutFolder;
QString draftsRoot;
Defaults* defaults = nullptr;

constexpr int fileCount = 24'800;
// Files open in tabs, each with a draft, when the checkout is opened.
constexpr int tabCount = 8;
// The files a replace goes through: a run of them with the size and shape of
// real source files, none changed since the commit.
constexpr int replaceFirst = 1'000;
constexpr int replaceCount = 1'000;
// Of those, files open in tabs while a replace runs.
constexpr int replaceTabCount = 8;

// Runs a program in the checkout and waits for it; any failure ends the run.
void runInCheckout(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(gitEnvironment);
    process.setWorkingDirectory(checkoutFolder);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
}

void runGit(const QStringList& arguments)
{
    runInCheckout(git, arguments);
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

// About 6 KB in 200 lines: 36 times "weight" and 48 names "item_" and a
// number.
QByteArray sourceFile(int index)
{
    const QByteArray number = QByteArray::number(index);
    QByteArray text = "/* Stock levels for warehouse " + number + ".\n *\n * Generated once; edit freely. */\n\n" +
                      "#include <stddef.h>\n#include \"stock.h\"\n\n";
    for (int block = 0; block < 12; ++block) {
        const QByteArray item = "item_" + QByteArray::number(index * 12 + block);
        text += "static size_t weigh_" + QByteArray::number(block) + "(const struct shelf *shelf)\n{\n" +
                "    size_t total = 0;\n" + "    for (size_t i = 0; i < shelf->count; ++i) {\n" +
                "        const struct crate *" + item + " = &shelf->crates[i];\n" + "        if (" + item +
                "->weight == 0)\n            continue;\n" + "        total += " + item + "->weight * " + item +
                "->units;\n    }\n" + "    /* Shelves over their rated weight are reported, not refused. */\n" +
                "    return total;\n}\n\n";
    }
    return text;
}

void makeCheckout()
{
    for (int index = 0; index < fileCount; ++index) {
        const QString path = checkoutFolder + u'/' + filePath(index);
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        writeFile(path, index >= replaceFirst && index < replaceFirst + replaceCount
                            ? sourceFile(index)
                            : "int value" + QByteArray::number(index) + " = " + QByteArray::number(index) + ";\n");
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
    return waitForEvents(condition, limit);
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
        waitFor([&] { return warm.openTabs().tabs().size() == tabCount; });
    }
    for (auto _ : state) {
        // What the last opening left running on the pool (the rescan its
        // watcher asks for once ready, its tabs' syntax checks, the active
        // file) ends first, so each opening is timed alone.
        QThreadPool::globalInstance()->waitForDone();
        QElapsedTimer clock;
        clock.start();
        CodeWorkspace workspace{*defaults, Drafts(draftsRoot)};
        workspace.openCheckout(checkoutFolder);
        const qint64 called = clock.nsecsElapsed();
        if (!waitFor([&] { return workspace.openTabs().tabs().size() == tabCount; })) {
            state.SkipWithError("the tabs were not restored");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Where the time goes: the open call itself on the interface thread,
        // and the first scan, which runs beside the rest.
        state.counters["call_ms"] = double(called) / 1e6;
        state.counters["scan_ms"] = workspace.checkoutScan().lastDuration() * 1e3;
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
    if (!waitFor(
            [&] { return workspace.checkoutScan().scan().has_value() && !workspace.checkoutScan().isScanning(); })) {
        state.SkipWithError("no first scan");
        return;
    }
    workspace.open(path, CodeWorkspace::TabKind::kept);
    OpenFile* tab = workspace.openTabs().tab(path);
    // Every repetition writes new text, so none finds its text already there.
    static int round = 0;
    for (auto _ : state) {
        // No scan under way and past the watcher's latency, so each change is
        // the first after a quiet spell, as an agent's edit after a pause is,
        // and only a scan started by it can bring it.
        waitFor([&] { return !workspace.checkoutScan().isScanning(); });
        waitFor([] { return false; }, 700ms);
        waitFor([&] { return !workspace.checkoutScan().isScanning(); });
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

// One replace each way, so the files come back to where they started and
// every other pass finds the same matches. Passes alternate across the
// repetitions of ours and then of sed's, which find the files as the last
// pass left them.
struct ReplacePass {
    SearchOptions options;
    QString replacement;
    // The same edit for `sed -E`.
    QString sed;
};
struct ReplacePasses {
    ReplacePass there;
    ReplacePass back;
    // Matches in each file of the run, either way.
    int perFile = 0;
    int done = 0;

    const ReplacePass& next() { return done++ % 2 == 0 ? there : back; }
};
ReplacePasses literalPasses{
    {{.query = u"weight"_s, .matchCase = true}, u"heft"_s, u"s/weight/heft/g"_s},
    {{.query = u"heft"_s, .matchCase = true}, u"weight"_s, u"s/heft/weight/g"_s},
    36,
};
ReplacePasses patternPasses{
    {{.query = u"item_([0-9]+)"_s, .matchCase = true, .regex = true}, u"entry_$1"_s, u"s/item_([0-9]+)/entry_\\1/g"_s},
    {{.query = u"entry_([0-9]+)"_s, .matchCase = true, .regex = true}, u"item_$1"_s, u"s/entry_([0-9]+)/item_\\1/g"_s},
    48,
};

QStringList replacePaths()
{
    QStringList paths;
    for (int index = replaceFirst; index < replaceFirst + replaceCount; ++index)
        paths.append(filePath(index));
    return paths;
}

void replaceAcrossFiles(benchmark::State& state, ReplacePasses& passes)
{
    CodeWorkspace workspace{*defaults, Drafts(draftsRoot)};
    workspace.openCheckout(checkoutFolder);
    if (!waitFor(
            [&] { return workspace.checkoutScan().scan().has_value() && !workspace.checkoutScan().isScanning(); })) {
        state.SkipWithError("no first scan");
        return;
    }
    QStringList opened;
    for (int tab = 0; tab < replaceTabCount; ++tab) {
        opened.append(filePath(replaceFirst + tab * (replaceCount / replaceTabCount) + 3));
        workspace.open(opened.last(), CodeWorkspace::TabKind::kept);
    }
    const QStringList paths = replacePaths();
    const int expected = replaceCount * passes.perFile;
    for (auto _ : state) {
        const ReplacePass& pass = passes.next();
        std::optional<int> replaced;
        QElapsedTimer clock;
        clock.start();
        workspace.replaceInFiles(paths, pass.options, pass.replacement, std::nullopt,
                                 [&](int count) { replaced = count; });
        if (!waitFor([&] { return replaced.has_value(); })) {
            state.SkipWithError("the replace did not end");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (*replaced != expected) {
            state.SkipWithError("the replace missed matches");
            return;
        }
    }
    // Open files changed only in their editors; saved, every file on disk
    // holds the pass, as the next one expects.
    // The tabs the other benchmarks left stored come back too, and are not
    // this one's to save.
    for (const QString& path : opened) {
        if (!workspace.save(workspace.openTabs().tab(path))) {
            state.SkipWithError("a tab did not save");
            return;
        }
    }
}

enum class AfterSed { nothing, sync };

void sedAcrossFiles(benchmark::State& state, ReplacePasses& passes, AfterSed after)
{
    const QStringList paths = replacePaths();
    for (auto _ : state) {
        runInCheckout(u"sed"_s, QStringList{u"-i"_s, u"-E"_s, passes.next().sed, u"--"_s} + paths);
        if (after == AfterSed::sync)
            runInCheckout(u"sync"_s, {});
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

    // After the others: it changes a thousand files, which the index then
    // no longer knows.
    for (auto [name, passes] :
         {std::pair{"replace_literal", &literalPasses}, std::pair{"replace_regex", &patternPasses}}) {
        benchmark::RegisterBenchmark((name + "/ours"s).c_str(), replaceAcrossFiles, std::ref(*passes))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5);
        for (auto [reference, after] : {std::pair{"/sed"s, AfterSed::nothing}, std::pair{"/sed_sync"s, AfterSed::sync}})
            benchmark::RegisterBenchmark((name + reference).c_str(), sedAcrossFiles, std::ref(*passes), after)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(5);
    }

    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const auto open = collector.time("open_checkout/ours", "median");
    const auto status = collector.time("open_checkout/git_status", "median");
    const auto change = collector.time("change_reaches_tab", "median");
    std::printf("\n%d files, %d tabs with drafts\n", fileCount, tabCount);
    std::printf(
        "open checkout (warm):       %s ms (aim: at most 1.5 times git status; git status: %s ms, ratio %s)\n",
        RunCollector::figure(open, "%.1f").c_str(), RunCollector::figure(status, "%.1f").c_str(),
        RunCollector::figure(collector.ratio("open_checkout/ours", "open_checkout/git_status", "median")).c_str());
    std::printf("change on disk reaches tab: %s ms (aim: under 1000 ms)\n",
                RunCollector::figure(change, "%.1f").c_str());
    for (const char* name : {"replace_literal", "replace_regex"}) {
        const std::string ours = name + "/ours"s, sed = name + "/sed"s, sedSync = name + "/sed_sync"s;
        std::printf("%-27s%s ms over %d files, %d open (aim: under 1000 ms; sed -i: %s ms, ratio %s)\n",
                    (name + ":"s).c_str(), RunCollector::figure(collector.time(ours, "median"), "%.1f").c_str(),
                    replaceCount, replaceTabCount, RunCollector::figure(collector.time(sed, "median"), "%.1f").c_str(),
                    RunCollector::figure(collector.ratio(ours, sed, "median")).c_str());
        std::printf("%-27ssed -i and sync: %s ms, ratio %s (aim: under 1.5)\n", "",
                    RunCollector::figure(collector.time(sedSync, "median"), "%.1f").c_str(),
                    RunCollector::figure(collector.ratio(ours, sedSync, "median")).c_str());
    }
    return collector.anyFailed() ? 1 : 0;
}
