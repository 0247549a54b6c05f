// Starting the app off screen until its first bench window has painted: on
// the demo bench, on a large bench (200 projects, 20,000 tasks, 100,000 time
// entries) and on a huge one (500 projects, 50,000 tasks), the first start of
// each (cold) and later starts (warm). Reports the time to the first paint and
// the child's peak resident memory; the aim is 150 ms (250 ms on a busy
// machine) and 150 MB on the large and huge benches. Then the time a window on
// each of those takes to switch between board, list and week (aim: under 50
// ms each, the slowest of five rounds): a switch is the longest the interface
// thread is held there, and the memory after is printed.

#include "bench_builder.h"
#include "resident_memory.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench/bench_windows.h"
#include "bench/root_view.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "forge/forge_services.h"
#include "run_collector.h"
#include "time/time_keeper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// One start of the app: its figures, or why it gave none.
struct Start {
    double seconds = 0; // to "first window shown"
    double peakMB = 0;  // maximum resident set of the child
    std::string failure;
};

// A start that takes longer than this has hung; it is ended and counts as failed.
constexpr auto startLimit = std::chrono::seconds(60);

// A home of its own for the app: data, settings and runtime folders.
class AppHome {
public:
    AppHome()
    {
        for (const char* folder : {"data/com.brindlecove.Tavrin", "config", "cache", "runtime"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const char* relative) const { return dir_.filePath(QString::fromLatin1(relative)); }
    QString storePath() const { return path("data/com.brindlecove.Tavrin/default.store"); }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            if (!text.starts_with("TAVRIN_TEST_HOST=") && !text.starts_with("DBUS_SESSION_BUS_ADDRESS="))
                env.push_back(text);
        }
        auto set = [&env](const std::string& name, const QString& value) {
            env.push_back(name + "=" + value.toStdString());
        };
        set("HOME", dir_.path());
        set("XDG_DATA_HOME", path("data"));
        set("XDG_CONFIG_HOME", path("config"));
        set("XDG_CACHE_HOME", path("cache"));
        set("XDG_RUNTIME_DIR", path("runtime"));
        set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
        set("TAVRIN_EXIT_AFTER_FIRST_WINDOW", QStringLiteral("1"));
        return env;
    }

private:
    QTemporaryDir dir_;
};

// Linux counts the resident memory of the process that spawns a child into the
// child's peak, so this program stays small: the large and huge benches are
// built by a copy of it started for that alone, given the bench's name.
constexpr char buildArgument[] = "--build-large-bench";
// Likewise the view switches are timed in a copy of its own, which shows a
// bench window over the store and prints one line a switch.
constexpr char switchArgument[] = "--switch-views";
constexpr int switchRounds = 5;

// Shows one bench window over the store off screen and switches its planning
// view round board, list and week, printing "<view> <milliseconds>" for each
// switch: the change of state, the window's redraw and its paint.
int switchViews(const QString& storePath)
{
    auto opened = ModelContext::open({StoreConfiguration{QString(), storePath, benchSchema()},
                                      StoreConfiguration{QStringLiteral("tavrin"), QString(), cacheSchema()}});
    if (!opened)
        return 1;
    QTemporaryDir settings;
    Defaults defaults(settings.filePath(QStringLiteral("settings.ini")));
    AppWide wide(defaults);
    BenchWindows windows(&wide);
    ForgeServices forges(defaults, wide.transport());
    TimeKeeper clock(**opened, defaults);
    const BenchWindow value{.id = QUuid::createUuid(), .seed = std::nullopt};
    const auto entry = windows.entryFor(value);
    RootView view(*entry->state, **opened, clock, windows, forges.deploys(), value.id);
    view.resize(1280, 860);
    view.show();
    QCoreApplication::processEvents();
    for (int round = 0; round < switchRounds; ++round) {
        for (BenchView next : {BenchView::list, BenchView::week, BenchView::board}) {
            QElapsedTimer timer;
            timer.start();
            entry->state->place().setBenchView(next);
            view.refresh();
            view.repaint();
            std::printf("%s %.3f\n", qPrintable(rawText(next)), double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("memory %.1f\n", residentMegabytes());
    return 0;
}

pid_t spawn(std::string program, std::vector<std::string> arguments, std::vector<std::string> env,
            const posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        qFatal("could not start %s", program.c_str());
    return pid;
}

// The benches built apart, by the name the copy is given.
const std::map<std::string, BenchSize> builtSizes{{"large", largeBench}, {"huge", hugeBench}};

void buildBenchApart(const QString& storePath, const std::string& name, const char* self)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    const pid_t pid = spawn(self, {buildArgument, storePath.toStdString(), name}, env, nullptr);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("could not build the %s bench", name.c_str());
}

Start startApp(const AppHome& home)
{
    int out[2];
    if (pipe(out) != 0)
        qFatal("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = spawn(TAVRIN_EXECUTABLE, {}, home.environment(), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    Start start;
    bool shown = false;
    std::string output;
    char buffer[256];
    while (!shown) {
        const auto left = startLimit - (std::chrono::steady_clock::now() - begin);
        pollfd ready{out[0], POLLIN, 0};
        if (left <= left.zero() ||
            poll(&ready, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())) == 0) {
            kill(pid, SIGKILL);
            start.failure = "the app showed no window within a minute";
            break;
        }
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            start.failure = "the app ended before showing a window";
            break;
        }
        output.append(buffer, size_t(got));
        if (output.find("first window shown") != std::string::npos) {
            shown = true;
            start.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    // The app goes on with its start-up work after the paint and says when it
    // is done; it is read to the end, so the app never writes into a closed pipe.
    if (shown)
        while (read(out[0], buffer, sizeof buffer) > 0) {
        }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    start.peakMB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    if (shown && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        start.failure = "the app failed after showing its window";
    return start;
}

std::map<std::string, double> peaks;

// Each view's slowest switch over the rounds, by its name, and "memory" for
// the resident memory after them.
std::map<std::string, double> slowestSwitches(const QString& storePath, const char* self)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QString::fromLocal8Bit(self), {QString::fromLatin1(switchArgument), storePath});
    std::map<std::string, double> slowest;
    if (!child.waitForFinished(120'000) || child.exitCode() != 0)
        return slowest;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            slowest[parts[0].toStdString()] = std::max(slowest[parts[0].toStdString()], parts[1].toDouble());
    }
    return slowest;
}

void startup(benchmark::State& state, const AppHome* home, const char* name)
{
    double peak = 0;
    for (auto _ : state) {
        const Start start = startApp(*home);
        if (!start.failure.empty()) {
            state.SkipWithError(start.failure.c_str());
            return;
        }
        state.SetIterationTime(start.seconds);
        peak = std::max(peak, start.peakMB);
    }
    state.counters["peak_MB"] = peak;
    peaks[name] = peak;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == buildArgument && builtSizes.contains(argv[3])) {
        QCoreApplication app(argc, argv);
        buildBench(QString::fromLocal8Bit(argv[2]), builtSizes.at(argv[3]));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == switchArgument) {
        QApplication app(argc, argv);
        return switchViews(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "Building the benches...\n");
    // The first start seeds the demo bench, and does the same first-start work
    // (categories, flags) on the large one; the measured ones start on them.
    AppHome demo;
    AppHome large;
    AppHome huge;
    buildBenchApart(large.storePath(), "large", argv[0]);
    buildBenchApart(huge.storePath(), "huge", argv[0]);
    std::map<const AppHome*, Start> cold;
    for (const AppHome* home : {&demo, &large, &huge}) {
        cold[home] = startApp(*home);
        if (!cold[home].failure.empty()) {
            std::fprintf(stderr, "The first start failed: %s\n", cold[home].failure.c_str());
            return 1;
        }
    }

    benchmark::RegisterBenchmark("first_window/demo", [&](benchmark::State& s) { startup(s, &demo, "demo"); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("first_window/large", [&](benchmark::State& s) { startup(s, &large, "large"); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("first_window/huge", [&](benchmark::State& s) { startup(s, &huge, "huge"); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n");
    for (const auto& [name, home] :
         {std::pair{"demo", &demo}, std::pair{"large", &large}, std::pair{"huge", &huge}}) {
        const char* aim = home != &demo ? " (aim: under 150 ms, 250 ms busy, and 150 MB)" : "";
        std::printf("first paint, %-5s bench, cold: %.0f ms, peak %.0f MB%s\n", name, cold[home].seconds * 1000,
                    cold[home].peakMB, aim);
        const auto peak = peaks.find(name);
        std::printf(
            "first paint, %-5s bench, warm: %s ms, peak %s MB%s\n", name,
            RunCollector::figure(collector.time(std::string("first_window/") + name), "%.0f").c_str(),
            RunCollector::figure(peak == peaks.end() ? std::nullopt : std::optional(peak->second), "%.0f").c_str(),
            aim);
    }
    bool switched = true;
    for (const auto& [name, home] : {std::pair{"large", &large}, std::pair{"huge", &huge}}) {
        const std::map<std::string, double> switches = slowestSwitches(home->storePath(), argv[0]);
        for (const char* view : {"list", "week", "board"}) {
            const auto found = switches.find(view);
            std::printf("switch to %-5s on the %-5s bench: %s ms, slowest of %d (aim: under 50 ms)\n", view, name,
                        RunCollector::figure(found == switches.end() ? std::nullopt : std::optional(found->second),
                                             "%.1f")
                            .c_str(),
                        switchRounds);
            switched = switched && found != switches.end();
        }
        const auto memory = switches.find("memory");
        std::printf("memory after switching on the %s bench: %s MB\n", name,
                    RunCollector::figure(memory == switches.end() ? std::nullopt : std::optional(memory->second),
                                         "%.0f")
                        .c_str());
    }
    return collector.anyFailed() || !switched ? 1 : 0;
}
