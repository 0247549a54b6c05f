// The repository reader and the working-tree scanner against the git command
// line doing the same work, measured in the same run on repositories made at
// start-up in a private temporary folder:
//   - a history of 50,000 commits over a few thousand files and 20,000 tags
//     (half of them annotated, all in packed-refs, as a long-lived project
//     has them), written with `git fast-import` and packed with
//     `git repack -adf`: reading every object,
//     walking the first-parent log (git printing each commit's id, parents,
//     author, author time and subject, as ours reads them) and finding the
//     merge base of two branches that parted long ago; the same again in a
//     copy where `git commit-graph write --reachable` wrote a commit-graph
//     file, and reading every object of a copy whose pack has REF_DELTA
//     entries only;
//   - a checkout of about 25,000 files with a few changes and the same number
//     of packed tags: scanning it with a cold scanner against
//     `git status --porcelain=v2` with its index, and a warm one, against the
//     last commit and against the branch point (which looks up more refs),
//     against the same in a copy whose index keeps git's untracked cache
//     (`core.untrackedCache`), refreshed before measuring; and the first
//     scan of a fresh process (this program started again with
//     `--first-scan=FOLDER`, timing that one scan), the scan a user waits
//     for after starting the workbench, against a fresh `git status`;
//   - a worktree of the long history on "far": scanning it warm against the
//     branch point, which parted from main early, against git's diff of the
//     working tree with the merge base (`git diff --merge-base main`), and
//     its first scan in a fresh process against a fresh `git status`;
//   - 1,000 touched files under a clean filter: the first scan of a fresh
//     process against a status that, like the scan, leaves the index as it is;
//   - a fresh clone of a history shaped like a large project's (200,000
//     commits over 4,500 files in 450 folders, 17,000 tags), made once into
//     the user's cache folder: its first scan in a fresh process against a
//     fresh `git status`.
// Both sides run under Google Benchmark, each case ours first and git right
// after, five times each, and the medians are compared; a git command is timed
// end to end around its process. Prints a table of the ratios at the end.
// `--commits=N` makes a smaller history (for profiling).

#include "bench_git.h"
#include "history_writer.h"
#include "git/git_repository.h"
#include "git/working_tree_scanner.h"
#include "run_collector.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using namespace std::string_literals;

QString git;
QProcessEnvironment gitEnvironment;

// Runs git in `folder` to its end; fails the whole run when git fails.
QByteArray runGit(const QString& folder, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(gitEnvironment);
    process.setWorkingDirectory(folder);
    process.start(git, arguments);
    if (!input.isEmpty()) {
        process.write(input);
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("git %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("could not write %s", qPrintable(path));
}

// The measured repositories and what the cases need of them.
QString historyFolder;
QString graphFolder;
QString refDeltaFolder;
std::vector<ObjectID> allObjects;
ObjectID mainTip;
ObjectID farTip;
QString checkoutFolder;
QString untrackedCacheFolder;

std::unique_ptr<GitRepository> openRepository(const QString& folder)
{
    auto opened = GitRepository::open(folder);
    if (!opened)
        qFatal("cannot open %s: %s", qPrintable(folder), qPrintable(opened.error().message()));
    return std::move(*opened);
}

ObjectID revParse(const QString& folder, const QString& name)
{
    const QByteArray hex = runGit(folder, {u"rev-parse"_s, name}).trimmed();
    return *ObjectID::fromHex(QByteArrayView(hex));
}

// Tags spread over the first-parent history of HEAD, every other one
// annotated, then every ref packed into packed-refs as `git gc` leaves them.
void addTags(const QString& folder, int tagCount = 20'000)
{
    std::fprintf(stderr, "Writing %d tags and packing the refs...\n", tagCount);
    const QList<QByteArray> commits =
        runGit(folder, {u"rev-list"_s, u"--first-parent"_s, u"HEAD"_s}).trimmed().split('\n');
    QByteArray stream;
    for (int n = 0; n < tagCount; ++n) {
        const QByteArray name = "v" + QByteArray::number(n / 100) + '.' + QByteArray::number(n % 100);
        const QByteArray& commit = commits[qsizetype(n) * commits.size() / tagCount];
        if (n % 2) {
            stream += "reset refs/tags/" + name + "\nfrom " + commit + "\n\n";
            continue;
        }
        const QByteArray message = "Release " + name + "\n";
        stream += "tag " + name + "\nfrom " + commit + "\ntagger Bench <bench@example.com> 1600000000 +0000\ndata " +
                  QByteArray::number(message.size()) + "\n" + message + "\n";
    }
    runGit(folder, {u"fast-import"_s, u"--quiet"_s}, stream);
    runGit(folder, {u"pack-refs"_s, u"--all"_s});
}

qsizetype refCount(const QString& folder)
{
    return runGit(folder, {u"for-each-ref"_s, u"--format=x"_s}).count('\n');
}

// A history shaped like a large project's that a user clones: 200,000
// commits over 4,500 files in 450 folders, and 17,000 tags. Writing it takes
// minutes, so it is made once into `cache` and kept; each run clones it.
QString realSizeHistory(const QString& cache)
{
    const QString folder = cache + u"/tavrin-benchmarks/real-size-history-1"_s;
    if (QFileInfo::exists(folder + u"/packed-refs"_s))
        return folder;
    const QString part = folder + u".part"_s;
    QDir(part).removeRecursively();
    QDir().mkpath(part);
    std::fprintf(stderr, "Writing a history of 200,000 commits into %s once...\n", qPrintable(folder));
    runGit(part, {u"init"_s, u"--quiet"_s, u"--bare"_s});
    runGit(part, {u"fast-import"_s, u"--quiet"_s}, HistoryWriter(4'500, 10, 200'000).stream());
    runGit(part, {u"symbolic-ref"_s, u"HEAD"_s, u"refs/heads/main"_s});
    addTags(part, 17'000);
    if (!QDir().rename(part, folder))
        qFatal("could not keep %s", qPrintable(folder));
    return folder;
}

void makeHistory(const QString& folder, int commits)
{
    std::fprintf(stderr, "Writing %d commits with git fast-import...\n", commits);
    QDir().mkpath(folder);
    runGit(folder, {u"init"_s, u"--quiet"_s});
    runGit(folder, {u"fast-import"_s, u"--quiet"_s}, HistoryWriter(3000, 50, commits).stream());
    runGit(folder, {u"symbolic-ref"_s, u"HEAD"_s, u"refs/heads/main"_s});
    addTags(folder);
    std::fprintf(stderr, "Packing with git repack -adf...\n");
    runGit(folder, {u"repack"_s, u"-adf"_s, u"--quiet"_s});
    runGit(folder, {u"prune-packed"_s});
    const QByteArray ids = runGit(folder, {u"cat-file"_s, u"--batch-all-objects"_s, u"--batch-check=%(objectname)"_s});
    for (const QByteArray& hex : ids.split('\n'))
        if (const auto id = ObjectID::fromHex(QByteArrayView(hex)))
            allObjects.push_back(*id);
    mainTip = revParse(folder, u"refs/heads/main"_s);
    farTip = revParse(folder, u"refs/heads/far"_s);
    std::fprintf(stderr, "%zu objects\n", allObjects.size());
}

enum class CopyFiles { asHardLinks, asCopies };

// A copy of a folder with its file times. Hard links suit a repository that
// git then rewrites only by replacing files (packs, graphs, the index); they
// would change the times of the files of a checkout, which a scan looks at.
void copyFolder(const QString& from, const QString& to, CopyFiles files)
{
    QProcess copy;
    copy.start(u"cp"_s, {files == CopyFiles::asHardLinks ? u"-al"_s : u"-a"_s, u"--"_s, from, to});
    if (!copy.waitForFinished(-1) || copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0)
        qFatal("could not copy %s", qPrintable(from));
}

void makeHistoryVariants()
{
    std::fprintf(stderr, "Writing a commit-graph with git commit-graph write...\n");
    copyFolder(historyFolder, graphFolder, CopyFiles::asHardLinks);
    runGit(graphFolder, {u"commit-graph"_s, u"write"_s, u"--reachable"_s});
    std::fprintf(stderr, "Repacking with REF_DELTA entries...\n");
    copyFolder(historyFolder, refDeltaFolder, CopyFiles::asHardLinks);
    runGit(refDeltaFolder, {u"-c"_s, u"repack.useDeltaBaseOffset=false"_s, u"repack"_s, u"-ad"_s, u"--quiet"_s});
}

// About 25,000 files in 250 folders, committed, then a few changed, deleted
// and added, with an ignored build folder beside them.
// git takes a file changed in the second its index was written as maybe
// changed since ("racily clean") and reads it again, and its status then
// writes the index anew. Once that second is over, the index git writes
// stands for every file, as a checkout's index does once its files have
// settled; otherwise the first side timed would read thousands of files for
// the second.
void settleIndex(const QString& folder)
{
    const qint64 lastWrite = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() <= lastWrite)
        QThread::msleep(20);
    runGit(folder, {u"status"_s, u"--porcelain=v2"_s});
}

void makeCheckout(const QString& folder)
{
    std::fprintf(stderr, "Writing a checkout of 24,800 files...\n");
    Dice dice(5);
    QDir().mkpath(folder);
    runGit(folder, {u"init"_s, u"--quiet"_s});
    writeFile(folder + u"/.gitignore"_s, "build/\n*.o\n*.tmp\n");
    for (int d = 0; d < 248; ++d) {
        const QString sub = folder + u"/pkg%1/part%2"_s.arg(d / 16).arg(d % 16);
        QDir().mkpath(sub);
        for (int n = 0; n < 100; ++n)
            writeFile(sub + u"/source%1.c"_s.arg(n), dice.line() + dice.line());
    }
    runGit(folder, {u"add"_s, u"--all"_s});
    runGit(folder, {u"commit"_s, u"--quiet"_s, u"-m"_s, u"files"_s});
    addTags(folder);
    for (int n = 0; n < 50; ++n)
        writeFile(folder + u"/pkg%1/part3/source%2.c"_s.arg(n % 15).arg(n), "changed\n");
    for (int n = 0; n < 20; ++n)
        QFile::remove(folder + u"/pkg7/part%1/source9%2.c"_s.arg(n % 16).arg(n % 10));
    for (int n = 0; n < 40; ++n)
        writeFile(folder + u"/pkg2/part1/new%1.c"_s.arg(n), dice.line());
    QDir().mkpath(folder + u"/build"_s);
    for (int n = 0; n < 500; ++n)
        writeFile(folder + u"/build/out%1.o"_s.arg(n), "object");
    settleIndex(folder);
}

// The checkout again (file times kept), with git's untracked cache on and
// written into the index by a first status, which also refreshes the index.
void makeUntrackedCacheCheckout()
{
    copyFolder(checkoutFolder, untrackedCacheFolder, CopyFiles::asCopies);
    runGit(untrackedCacheFolder, {u"config"_s, u"core.untrackedCache"_s, u"true"_s});
    runGit(untrackedCacheFolder, {u"status"_s, u"--porcelain=v2"_s});
    runGit(untrackedCacheFolder, {u"status"_s, u"--porcelain=v2"_s});
}

// 1,000 files under a clean filter, committed and then touched, so a status
// must turn each into what git stores again: git reads them into the index
// without writing it back ("--no-optional-locks"), and so does the scan.
void makeFilteredCheckout(const QString& folder)
{
    std::fprintf(stderr, "Writing a checkout of 1,000 filtered files...\n");
    Dice dice(7);
    QDir().mkpath(folder);
    runGit(folder, {u"init"_s, u"--quiet"_s});
    runGit(folder, {u"config"_s, u"filter.upper.clean"_s, u"tr a-z A-Z"_s});
    writeFile(folder + u"/.gitattributes"_s, "*.up filter=upper\n");
    for (int n = 0; n < 1'000; ++n) {
        QDir().mkpath(folder + u"/part%1"_s.arg(n / 100));
        writeFile(folder + u"/part%1/file%2.up"_s.arg(n / 100).arg(n), dice.line());
    }
    runGit(folder, {u"add"_s, u"--all"_s});
    runGit(folder, {u"commit"_s, u"--quiet"_s, u"-m"_s, u"files"_s});
    const QDateTime touched = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int n = 0; n < 1'000; ++n) {
        QFile file(folder + u"/part%1/file%2.up"_s.arg(n / 100).arg(n));
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(touched, QFileDevice::FileModificationTime))
            qFatal("could not touch %s", qPrintable(file.fileName()));
    }
}

void readEveryObject(benchmark::State& state, const QString& folder)
{
    for (auto _ : state) {
        const auto repository = openRepository(folder);
        for (const ObjectID& id : allObjects) {
            auto object = repository->object(id);
            if (!object) {
                state.SkipWithError("an object did not read");
                return;
            }
            benchmark::DoNotOptimize(object);
        }
    }
}

void firstParentLog(benchmark::State& state, const QString& folder)
{
    for (auto _ : state) {
        const auto repository = openRepository(folder);
        // The log reports a broken history by ending early: an empty one read nothing.
        if (repository->log(mainTip, std::numeric_limits<int>::max()).isEmpty())
            state.SkipWithError("the log is empty");
    }
}

void mergeBase(benchmark::State& state, const QString& folder)
{
    for (auto _ : state) {
        const auto repository = openRepository(folder);
        if (!repository->mergeBase(mainTip, farTip))
            state.SkipWithError("no merge base");
    }
}

void scanChecked(benchmark::State& state, WorkingTreeScanner& scanner, const CodeBase& base)
{
    auto scan = scanner.scan(base);
    if (!scan)
        state.SkipWithError(qPrintable(scan.error().message()));
    benchmark::DoNotOptimize(scan);
}

void scanCold(benchmark::State& state, const QString& folder)
{
    for (auto _ : state) {
        WorkingTreeScanner scanner(folder);
        scanChecked(state, scanner, CodeBase::lastCommit());
    }
}

void scanWarmAgainst(benchmark::State& state, const QString& folder, const CodeBase& base)
{
    WorkingTreeScanner scanner(folder);
    const bool warmed = scanner.scan(base).has_value();
    // Failing inside the loop keeps the repetitions' iteration counts equal,
    // which the benchmark library checks before it sets failed ones aside.
    for (auto _ : state) {
        if (!warmed) {
            state.SkipWithError("the first scan failed");
            break;
        }
        scanChecked(state, scanner, base);
    }
}

void scanWarm(benchmark::State& state, const QString& folder)
{
    scanWarmAgainst(state, folder, CodeBase::lastCommit());
}

void scanWarmBranchPoint(benchmark::State& state, const QString& folder)
{
    scanWarmAgainst(state, folder, CodeBase::branchPoint());
}

// The first scan of a process that has scanned nothing yet: this program run
// again with `--first-scan=FOLDER`, which times that scan alone (see
// `firstScan`) and prints its nanoseconds.
void scanInFreshProcess(benchmark::State& state, const QString& folder)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--first-scan="_s + folder});
        bool read = false;
        qint64 nanoseconds = 0;
        if (child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            nanoseconds = child.readAllStandardOutput().trimmed().toLongLong(&read);
        if (!read) {
            state.SkipWithError("the first scan failed");
            break;
        }
        state.SetIterationTime(double(nanoseconds) / 1e9);
    }
}

// The child side of `scanInFreshProcess`: one scan of `folder` in a process
// set up as the workbench's is, its time printed in nanoseconds.
int firstScan(int argc, char** argv, const QString& folder)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    WorkingTreeScanner scanner(folder);
    const bool scanned = scanner.scan(CodeBase::lastCommit()).has_value();
    const qint64 elapsed = timer.nsecsElapsed();
    if (!scanned)
        return 1;
    std::printf("%lld\n", static_cast<long long>(elapsed));
    return 0;
}

// git run to its end with its output thrown away, timed around the process.
void gitCommand(benchmark::State& state, const QString& folder, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(gitEnvironment);
        process.setWorkingDirectory(folder);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(git, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            state.SkipWithError("git failed");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

enum class Timing { wholeIteration, reported };

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]).startsWith("--first-scan="))
        return firstScan(argc, argv, QString::fromLocal8Bit(argv[1] + 13));
    QCoreApplication app(argc, argv);
    // Read before the scratch home below takes the place of the user's.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    int commits = 50'000;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--commits="))
            commits = std::max(100, argument.mid(10).toInt());
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    const std::optional<BenchGit> found = BenchGit::in(dir.path());
    if (!found)
        return 1;
    git = found->program;
    gitEnvironment = found->environment;
    // A commit of the checkout's 24,800 new files would start git's garbage
    // collection in the background, packing and deleting its loose objects
    // while the checkout is copied and timed.
    gitEnvironment.insert(u"GIT_CONFIG_COUNT"_s, u"1"_s);
    gitEnvironment.insert(u"GIT_CONFIG_KEY_0"_s, u"gc.auto"_s);
    gitEnvironment.insert(u"GIT_CONFIG_VALUE_0"_s, u"0"_s);

    historyFolder = dir.filePath(u"history"_s);
    graphFolder = dir.filePath(u"history-graph"_s);
    refDeltaFolder = dir.filePath(u"history-ref-deltas"_s);
    checkoutFolder = dir.filePath(u"checkout"_s);
    untrackedCacheFolder = dir.filePath(u"checkout-untracked-cache"_s);
    makeHistory(historyFolder, commits);
    makeHistoryVariants();
    makeCheckout(checkoutFolder);
    makeUntrackedCacheCheckout();
    const QString farFolder = dir.filePath(u"history-far"_s);
    runGit(historyFolder, {u"worktree"_s, u"add"_s, u"--quiet"_s, farFolder, u"far"_s});
    settleIndex(farFolder);
    const QString filteredFolder = dir.filePath(u"filtered"_s);
    makeFilteredCheckout(filteredFolder);
    const QString realSizeFolder = dir.filePath(u"real-size-clone"_s);
    std::fprintf(stderr, "Cloning the real-size history...\n");
    runGit(dir.path(), {u"clone"_s, u"--quiet"_s, realSizeHistory(cache), realSizeFolder});
    settleIndex(realSizeFolder);

    // Each case is measured on our side and then with git, one right after
    // the other, so both see the same load on the machine.
    struct Case {
        const char* name;
        void (*ours)(benchmark::State&, const QString&);
        // Ours reads `folder`; git runs in `gitFolder`, the same repository
        // unless git keeps its own state there.
        QString folder;
        QString gitFolder;
        QStringList gitArguments;
        // Whether ours is timed around each iteration or times itself.
        Timing timing = Timing::wholeIteration;
    };
    const QStringList readAll{u"cat-file"_s, u"--batch-all-objects"_s, u"--batch"_s};
    // What our log gives of each commit: its id, first parent, author, author
    // time and headline, so that git reads every commit as ours does rather
    // than only the commit-graph.
    const QStringList log{u"log"_s, u"--first-parent"_s, u"--format=%H %P%x09%an%x09%at%x09%s"_s, u"refs/heads/main"_s};
    const QStringList base{u"merge-base"_s, u"refs/heads/main"_s, u"refs/heads/far"_s};
    const QStringList status{u"status"_s, u"--porcelain=v2"_s};
    const std::vector<Case> cases{
        {"read_every_object", readEveryObject, historyFolder, historyFolder, readAll},
        {"read_every_object_graph", readEveryObject, graphFolder, graphFolder, readAll},
        {"read_every_object_ref_deltas", readEveryObject, refDeltaFolder, refDeltaFolder, readAll},
        {"first_parent_log", firstParentLog, historyFolder, historyFolder, log},
        {"first_parent_log_graph", firstParentLog, graphFolder, graphFolder, log},
        {"merge_base", mergeBase, historyFolder, historyFolder, base},
        {"merge_base_graph", mergeBase, graphFolder, graphFolder, base},
        {"scan_cold", scanCold, checkoutFolder, checkoutFolder, status},
        {"scan_warm", scanWarm, checkoutFolder, untrackedCacheFolder, status},
        {"scan_warm_branch_point", scanWarmBranchPoint, checkoutFolder, untrackedCacheFolder, status},
        {"scan_first_in_process", scanInFreshProcess, checkoutFolder, checkoutFolder, status, Timing::reported},
        {"scan_warm_branch_point_far", scanWarmBranchPoint, farFolder, farFolder,
         {u"diff"_s, u"--name-status"_s, u"--merge-base"_s, u"refs/heads/main"_s}},
        {"scan_first_in_process_far", scanInFreshProcess, farFolder, farFolder, status, Timing::reported},
        {"scan_first_in_process_real_size", scanInFreshProcess, realSizeFolder, realSizeFolder, status,
         Timing::reported},
        {"scan_first_in_process_filtered", scanInFreshProcess, filteredFolder, filteredFolder,
         {u"--no-optional-locks"_s, u"status"_s, u"--porcelain=v2"_s}, Timing::reported},
    };
    for (const Case& each : cases) {
        auto* ours = benchmark::RegisterBenchmark((each.name + "/ours"s).c_str(), each.ours, each.folder)
                         ->Unit(benchmark::kMillisecond)
                         ->Iterations(1)
                         ->Repetitions(5);
        if (each.timing == Timing::reported)
            ours->UseManualTime();
        else
            ours->UseRealTime();
        benchmark::RegisterBenchmark((each.name + "/git"s).c_str(), gitCommand, each.gitFolder, each.gitArguments)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5);
    }

    benchmark::Initialize(&restCount, rest.data());
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nhistory: %d commits, %zu objects, %lld refs; checkout: 24,800 files committed, 50 changed, "
                "20 deleted, 40 added, 500 ignored, %lld refs; medians of 5 runs\n",
                commits, allObjects.size(), static_cast<long long>(refCount(historyFolder)),
                static_cast<long long>(refCount(checkoutFolder)));
    std::printf("%-32s %10s %10s %7s   %s\n", "name", "ours ms", "git ms", "ratio", "git command");
    // Medians in milliseconds, the unit every case is registered with.
    for (const Case& each : cases) {
        const std::string ours = each.name + "/ours"s, theirs = each.name + "/git"s;
        std::printf("%-32s %10s %10s %7s   git %s\n", each.name,
                    RunCollector::figure(collector.time(ours, "median"), "%.1f").c_str(),
                    RunCollector::figure(collector.time(theirs, "median"), "%.1f").c_str(),
                    RunCollector::figure(collector.ratio(ours, theirs, "median")).c_str(),
                    qPrintable(each.gitArguments.join(u' ')));
    }
    return collector.anyFailed() ? 1 : 0;
}
