// The code workspace on a checkout of 100,000 files with a history of 2,000
// commits, made at start-up in a private temporary folder:
//   - the first scan of the checkout opened warm, from the workspace's
//     creation to its scan applied, against `git status --porcelain=v2` in
//     the same checkout (the scan lists the first 25,000 files; git status
//     looks at all of them);
//   - the checkout added warm to a code section already shown, from the
//     adding to the first paint of the sidebar's file tree with its rows,
//     against the same `git status`;
//   - a code search for a literal that two files hold, the 100th and one near
//     the end, against ripgrep over the same checkout; both must find both;
//   - the first code search over a checkout of files of real sizes (see
//     sized_checkout.h), from a cache of texts that holds nothing, against
//     ripgrep over the same files, and the memory the cache keeps after it
//     and a second search;
//   - a key typed into the search panel's field after a pause, which
//     completes the literal, from the key to the first paint of the results
//     list with that search's results, the input delay and git's list of a
//     cut scan included, on this checkout and on one of a tenth of its files
//     (whose scan is whole), against ripgrep over each;
//   - for each of ours, the longest the interface thread was held at a time,
//     and the memory the process holds at the end.
// Each is repeated five times, in turns with the others, and the medians are
// printed with their aims.

#include "bench_git.h"
#include "big_checkout.h"
#include "code/search/code_search.h"
#include "code/search/text_cache.h"
#include "code/search/text_search.h"
#include "code/workspace/code_workspace.h"
#include "codeview/code_sidebar.h"
#include "codeview/code_view.h"
#include "codeview/file_tree_list.h"
#include "editor/search/search_panel.h"
#include "editor/search/search_results_list.h"
#include "event_wait.h"
#include "hold_figures.h"
#include "hold_watch.h"
#include "platform/defaults.h"
#include "resident_memory.h"
#include "run_collector.h"
#include "sized_checkout.h"
#include "widget_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using BigCheckout::fileCount;
using BigCheckout::firstMarked;
using BigCheckout::historyLength;
using BigCheckout::lastMarked;
using BigCheckout::marker;

std::optional<BenchGit> git;
QWidget* host = nullptr;
QString checkoutFolder;
// A tenth of the checkout's files, the same way.
constexpr int smallCount = fileCount / 10;
QString smallFolder;
QString draftsRoot;
Defaults* defaults = nullptr;
HoldFigures holds;
std::optional<SizedCheckout::Made> sized;
// The most memory a cache of texts kept after the searches of the sized
// checkout, in MiB.
double keptMegabytes = 0;

QByteArray runIn(const QString& program, const QStringList& arguments)
{
    return BigCheckout::run(*git, checkoutFolder, program, arguments);
}

QByteArray runGit(const QStringList& arguments)
{
    return runIn(git->program, arguments);
}

QString filePath(int index)
{
    return BigCheckout::filePath(index);
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 60s)
{
    return waitForEvents(condition, limit);
}

bool scanned(const CodeWorkspace& workspace)
{
    return workspace.checkoutScan().scan().has_value() && !workspace.checkoutScan().isScanning();
}

void firstScan(benchmark::State& state)
{
    // Once to warm the file system's caches.
    {
        CodeWorkspace warm{*defaults, Drafts(draftsRoot)};
        warm.openCheckout(checkoutFolder);
        waitFor([&] { return scanned(warm); });
    }
    HoldWatch watch;
    for (auto _ : state) {
        QThreadPool::globalInstance()->waitForDone();
        watch.start();
        QElapsedTimer clock;
        clock.start();
        CodeWorkspace workspace{*defaults, Drafts(draftsRoot)};
        workspace.openCheckout(checkoutFolder);
        if (!waitFor([&] { return workspace.checkoutScan().scan().has_value(); })) {
            state.SkipWithError("no first scan");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        holds.add("first_scan", watch.longestMilliseconds());
        watch.stop();
        state.counters["files"] = double(workspace.checkoutScan().scan()->files.size());
        // The scan alone, on the pool, beside the rest of the opening.
        state.counters["scan_ms"] = workspace.checkoutScan().lastDuration() * 1e3;
    }
}

// Notes the first paint of a file tree that has rows: the list is taller
// than it was empty once its rows are in, read without working them out.
class FirstTreePaint : public QObject {
public:
    explicit FirstTreePaint(FileTreeList& list) : m_list(list), m_emptyHeight(list.sizeHint().height())
    {
        m_list.installEventFilter(this);
    }
    bool painted() const { return m_painted; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_list.sizeHint().height() > m_emptyHeight)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    FileTreeList& m_list;
    int m_emptyHeight;
    bool m_painted = false;
};

void firstTree(benchmark::State& state)
{
    HoldWatch watch;
    for (auto _ : state) {
        QThreadPool::globalInstance()->waitForDone();
        // Settings of its own, so the workspace opens no repository it
        // remembers before the one added here.
        QTemporaryDir scratch;
        Defaults settings(scratch.filePath(u"settings.ini"_s));
        CodeWorkspace workspace{settings, Drafts(scratch.filePath(u"drafts"_s))};
        CodeView section(workspace, CodeUpkeep::Options{}, host);
        section.setGeometry(host->rect());
        section.show();
        WidgetBenchApp::settle();
        host->repaint();
        FirstTreePaint paint(section.findChild<CodeSidebar*>()->list());
        watch.start();
        QElapsedTimer clock;
        clock.start();
        workspace.repositories().addRepository(checkoutFolder);
        if (!waitFor([&] { return paint.painted(); })) {
            state.SkipWithError("the file tree was never painted with rows");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        holds.add("first_tree", watch.longestMilliseconds());
        watch.stop();
    }
}

void gitStatus(benchmark::State& state)
{
    for (auto _ : state)
        runGit({u"status"_s, u"--porcelain=v2"_s});
}

void searchOurs(benchmark::State& state)
{
    CodeWorkspace workspace{*defaults, Drafts(draftsRoot)};
    workspace.openCheckout(checkoutFolder);
    if (!waitFor([&] { return scanned(workspace); })) {
        state.SkipWithError("no first scan");
        return;
    }
    CodeSearch& search = workspace.search();
    search.setOptions({.query = marker});
    // Once to warm the caches, as the reference's first run does.
    search.run();
    waitFor([&] { return !search.isSearching(); });
    HoldWatch watch;
    for (auto _ : state) {
        watch.start();
        QElapsedTimer clock;
        clock.start();
        search.run();
        if (!waitFor([&] { return !search.isSearching(); })) {
            state.SkipWithError("the search did not end");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        holds.add("search", watch.longestMilliseconds());
        watch.stop();
        QStringList found;
        for (const SearchFileResult& result : search.results())
            found << result.path;
        if (found != QStringList{filePath(firstMarked), filePath(lastMarked)}) {
            state.SkipWithError(qPrintable(u"the search found "_s + found.join(u", "_s)));
            return;
        }
    }
}

// The reference: ripgrep for `literal` over `folder`, which two files hold.
void searchRipgrep(benchmark::State& state, const QString& folder, const QString& literal)
{
    const QString rg = QStandardPaths::findExecutable(u"rg"_s);
    if (rg.isEmpty()) {
        state.SkipWithError("ripgrep is not installed");
        return;
    }
    for (auto _ : state) {
        const QByteArray out =
            BigCheckout::run(*git, folder, rg, {u"--no-config"_s, u"-n"_s, u"-F"_s, u"--"_s, literal, u"."_s});
        if (out.count('\n') != 2) {
            state.SkipWithError("ripgrep did not find both files");
            return;
        }
    }
}

QStringList sizedResults(const QList<SearchFileResult>& results)
{
    QStringList found;
    for (const SearchFileResult& result : results)
        found << result.path;
    return found;
}

// Notes the first paint of a results list that shows the search for the
// whole of `query`: the lengths of its matches tell it from the search for
// the text before its last character.
class ResultsPaint : public QObject {
public:
    ResultsPaint(SearchResultsList& list, const CodeSearch& search, const QString& query)
        : m_search(search), m_length(query.size())
    {
        list.installEventFilter(this);
    }
    bool painted() const { return m_painted; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && shown(m_search, m_length))
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

    static bool shown(const CodeSearch& search, qsizetype length)
    {
        const QList<SearchFileResult>& results = search.results();
        return !search.isSearching() && !results.isEmpty() && results.first().matches.first().range.length == length;
    }

private:
    const CodeSearch& m_search;
    qsizetype m_length;
    bool m_painted = false;
};

void typedSearch(benchmark::State& state, const QString& folder, int files)
{
    CodeWorkspace workspace{*defaults, Drafts(draftsRoot)};
    workspace.openCheckout(folder);
    if (!waitFor([&] { return scanned(workspace) && workspace.checkoutScan().watcher()->isReady(); })) {
        state.SkipWithError("no first scan");
        return;
    }
    CodeSearch& search = workspace.search();
    SearchPanel panel(workspace, search, host);
    panel.setGeometry(0, 0, 420, host->height());
    panel.show();
    WidgetBenchApp::settle();
    QLineEdit& field = panel.queryField();
    field.setFocus();
    const QString before = marker.chopped(1);
    QTest::keyClicks(&field, before);
    const QStringList expected{filePath(firstMarked), filePath(BigCheckout::lastMarkedOf(files))};
    HoldWatch watch;
    const std::string hold = "typed_search_" + std::to_string(files);
    for (auto _ : state) {
        // Typing paused: the search for the text before the last key is
        // shown, and then nothing is typed for longer than the delay.
        if (!waitFor([&] { return ResultsPaint::shown(search, before.size()); })) {
            state.SkipWithError("the search before the last key did not end");
            return;
        }
        QElapsedTimer pause;
        pause.start();
        waitFor([&] { return pause.elapsed() > 2 * CodeSearch::delay.count(); });
        ResultsPaint paint(panel.results(), search, marker);
        watch.start();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&field, marker.back().toLatin1());
        if (!waitFor([&] { return paint.painted(); })) {
            state.SkipWithError("the results were never painted");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        holds.add(hold, watch.longestMilliseconds());
        watch.stop();
        if (sizedResults(search.results()) != expected) {
            state.SkipWithError(qPrintable(u"the search found "_s + sizedResults(search.results()).join(u", "_s)));
            return;
        }
        QTest::keyClick(&field, Qt::Key_Backspace);
    }
}

void searchSizedOurs(benchmark::State& state)
{
    const auto pattern = TextSearch::makePattern({.query = SizedCheckout::marker});
    if (!pattern) {
        state.SkipWithError("the literal is no pattern");
        return;
    }
    const CodeSearch::Inputs inputs{.root = sized->folder, .paths = sized->paths};
    const QStringList expected{SizedCheckout::filePath(SizedCheckout::firstMarked),
                               SizedCheckout::filePath(SizedCheckout::lastMarked)};
    for (auto _ : state) {
        const double before = residentMegabytes();
        auto cache = std::make_unique<TextCache>();
        QElapsedTimer clock;
        clock.start();
        const auto first = CodeSearch::searchFiles({.query = SizedCheckout::marker}, inputs, *pattern, *cache);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        const auto second = CodeSearch::searchFiles({.query = SizedCheckout::marker}, inputs, *pattern, *cache);
        if (!first || !second || sizedResults(first->results) != expected ||
            sizedResults(second->results) != expected) {
            state.SkipWithError("the search did not find both files");
            return;
        }
        keptMegabytes = std::max(keptMegabytes, residentMegabytes() - before);
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    git = BenchGit::in(dir.path());
    if (!git)
        return 1;
    checkoutFolder = dir.filePath(u"checkout"_s);
    draftsRoot = dir.filePath(u"drafts"_s);
    Defaults settings(dir.filePath(u"settings.ini"_s));
    defaults = &settings;
    std::fprintf(stderr, "Making a checkout of %d files...\n", fileCount);
    BigCheckout::make(*git, checkoutFolder);
    smallFolder = dir.filePath(u"small"_s);
    std::fprintf(stderr, "Making a checkout of %d files...\n", smallCount);
    BigCheckout::make(*git, smallFolder, smallCount);
    std::fprintf(stderr, "Making (or finding) a checkout of %d files of real sizes...\n", SizedCheckout::fileCount);
    sized = SizedCheckout::make();
    QWidget shown;
    WidgetBenchApp::showHost(shown, QSize(1440, 900));
    host = &shown;

    const auto manual = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    };
    const auto real = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
    };
    manual(benchmark::RegisterBenchmark("first_scan/ours", firstScan));
    real(benchmark::RegisterBenchmark("first_scan/git_status", gitStatus));
    manual(benchmark::RegisterBenchmark("first_tree/ours", firstTree));
    manual(benchmark::RegisterBenchmark("search/ours", searchOurs));
    real(benchmark::RegisterBenchmark("search/rg",
                                      [](benchmark::State& s) { searchRipgrep(s, checkoutFolder, marker); }));
    manual(benchmark::RegisterBenchmark("typed_search_1x/ours",
                                        [](benchmark::State& s) { typedSearch(s, smallFolder, smallCount); }));
    real(benchmark::RegisterBenchmark("typed_search_1x/rg",
                                      [](benchmark::State& s) { searchRipgrep(s, smallFolder, marker); }));
    manual(benchmark::RegisterBenchmark("typed_search_10x/ours",
                                        [](benchmark::State& s) { typedSearch(s, checkoutFolder, fileCount); }));
    manual(benchmark::RegisterBenchmark("search_sized/ours", searchSizedOurs));
    real(benchmark::RegisterBenchmark(
        "search_sized/rg", [](benchmark::State& s) { searchRipgrep(s, sized->folder, SizedCheckout::marker); }));

    // Ours and the references take turns, one repetition at a time, so a
    // load that comes and goes weighs on both alike; a flag given on the
    // command line still decides.
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, interleaved);
    arguments.push_back(nullptr);
    int count = argc + 1;
    RunCollector collector;
    WidgetBenchApp::run(count, arguments.data(), collector);

    std::printf("\na checkout of %d files and %d commits:\n", fileCount, historyLength + 1);
    std::printf("  first scan (warm): %s ms, git status %s ms, ratio %s (aim: at most 1.0); longest hold %s ms\n",
                RunCollector::figure(collector.time("first_scan/ours", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.time("first_scan/git_status", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.ratio("first_scan/ours", "first_scan/git_status", "median")).c_str(),
                holds.longest("first_scan").c_str());
    std::printf("  first painted file tree (warm): %s ms, git status %s ms, ratio %s (aim: at most 1.0); longest "
                "hold %s ms\n",
                RunCollector::figure(collector.time("first_tree/ours", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.time("first_scan/git_status", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.ratio("first_tree/ours", "first_scan/git_status", "median")).c_str(),
                holds.longest("first_tree").c_str());
    std::printf("  code search for a literal: %s ms, ripgrep %s ms, ratio %s (aim: at most 1.0); longest hold %s ms\n",
                RunCollector::figure(collector.time("search/ours", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.time("search/rg", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.ratio("search/ours", "search/rg", "median")).c_str(),
                holds.longest("search").c_str());
    const auto typedLine = [&](const std::string& name, int files, const std::string& reference) {
        std::printf("  a key after a pause to the results painted, %d files: %s ms, ripgrep %s ms, ratio %s (aim: at "
                    "most 0.8); longest hold %s ms\n",
                    files, RunCollector::figure(collector.time(name + "/ours", "median"), "%.1f").c_str(),
                    RunCollector::figure(collector.time(reference, "median"), "%.1f").c_str(),
                    RunCollector::figure(collector.ratio(name + "/ours", reference, "median")).c_str(),
                    holds.longest("typed_search_" + std::to_string(files)).c_str());
    };
    typedLine("typed_search_1x", smallCount, "typed_search_1x/rg");
    typedLine("typed_search_10x", fileCount, "search/rg");
    std::printf("  (aim for every hold: at most 50 ms)\n  memory after: %.0f MB\n", residentMegabytes());
    const double textMegabytes = double(sized->bytes) / (1024.0 * 1024.0);
    std::printf("\na checkout of %d files of real sizes, %.0f MB (a sixth of a large project's):\n",
                SizedCheckout::fileCount, textMegabytes);
    std::printf("  first code search, real-sized files: ours %s ms, ripgrep %s ms, ratio %s (aim: at most 1.0)\n",
                RunCollector::figure(collector.time("search_sized/ours", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.time("search_sized/rg", "median"), "%.1f").c_str(),
                RunCollector::figure(collector.ratio("search_sized/ours", "search_sized/rg", "median")).c_str());
    std::printf("  memory kept after the searches: %.0f MB for %.0f MB of text (aim: at most 0.25 of the text)\n",
                keptMegabytes, textMegabytes);
    return collector.anyFailed() ? 1 : 0;
}
