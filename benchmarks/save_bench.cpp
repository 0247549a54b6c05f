// Saving one retitled task on the interface thread, as someone at the window
// does it, on the largest bench against a small one in the same run: the
// store opened as the app opens it, its tasks loaded, the clock and the API's
// kept project list following every change. For each bench it prints the
// median and the worst save (the stamp, the write and its commit), the median
// and worst turn that follows it (the change signal and what listens to it),
// the ratios large / small, and the longest hold of the interface thread
// while the saves ran.

#include "bench_builder.h"
#include "hold_watch.h"
#include "sample_figures.h"

#include "agentapi/agent_api.h"
#include "agentapi/agent_changes.h"
#include "agentapi/project_list_cache.h"
#include "model/bench_save.h"
#include "platform/defaults.h"
#include "time/time_keeper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace std::chrono;

namespace {

constexpr int rounds = 400;

struct SaveFigures {
    std::vector<double> saves, turns;
    double longestHold = 0;
};

// The kept list's reply once it is whole, the event loop turning while it is
// written in slices.
void wholeReply(ProjectListCache& kept, const AgentAPI& services)
{
    HTTPResponse reply = kept.reply(services);
    if (!reply.awaited)
        return;
    QObject receiver;
    bool given = false;
    reply.awaited(&receiver, [&given](const HTTPResponse&) { given = true; });
    while (!given)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// One bench open as the app has it: the clock and the API's kept list
// follow the context, and the list has been read once, so every task is
// loaded and followed.
class OpenBench {
public:
    OpenBench(const QString& path, int projects)
        : m_context(openBuiltBench(path)), m_clock(*m_context, Defaults::standard()),
          m_services{.context = m_context.get(), .clock = &m_clock, .changes = &m_changes}, m_kept(*m_context)
    {
        wholeReply(m_kept, m_services);
        m_tasks = m_context->fetch<ProjectTask>(StoreRequest{.limit = projects}).value_or(QList<ProjectTask*>{});
        if (m_tasks.isEmpty())
            qFatal("the bench has no task to retitle");
        QObject::connect(m_context.get(), &ModelContext::changed, m_context.get(), [this] { ++m_signals; });
    }

    // Retitles a task, saves it and lets the change signal's turn run, timing
    // the save, the turn and the longest hold of the interface thread.
    void round(int number, HoldWatch& watch)
    {
        watch.start();
        m_tasks[number % m_tasks.size()]->setTitle(QStringLiteral("Retitled %1").arg(number));
        // The edit's own signal goes first, so the turn timed is the save's.
        turnUntilSignal();
        const auto start = steady_clock::now();
        if (!saveBench(*m_context))
            qFatal("could not save a retitled task");
        const auto saved = steady_clock::now();
        turnUntilSignal();
        m_figures.saves.push_back(duration<double, std::milli>(saved - start).count());
        m_figures.turns.push_back(duration<double, std::milli>(steady_clock::now() - saved).count());
        m_figures.longestHold = std::max(m_figures.longestHold, watch.longestMilliseconds());
        // The list is read now and then, as the API's clients do.
        if (number % 20 == 0)
            wholeReply(m_kept, m_services);
    }

    const SaveFigures& figures() const { return m_figures; }

private:
    void turnUntilSignal()
    {
        const int awaited = m_signals + 1;
        while (m_signals < awaited)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    std::unique_ptr<ModelContext> m_context;
    TimeKeeper m_clock;
    AgentChanges m_changes;
    AgentAPI m_services;
    ProjectListCache m_kept;
    QList<ProjectTask*> m_tasks;
    int m_signals = 0;
    SaveFigures m_figures;
};

void print(const char* label, const SaveFigures& figures)
{
    std::printf("%-6s save median %6.3f ms, worst %7.3f ms; the turn after median %6.3f ms, worst %7.3f ms; "
                "longest hold %6.1f ms\n",
                label, median(figures.saves), slowest(figures.saves), median(figures.turns), slowest(figures.turns),
                figures.longestHold);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        qFatal("no temporary folder");
    // Everything the bench writes stays away from the user's folders.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        ::setenv(name, qPrintable(home.path()), 1);
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "Building the benches...\n");
    const QString largePath = buildBench(home.filePath(QStringLiteral("large.store")), hugeBench);
    const QString smallPath = buildBench(home.filePath(QStringLiteral("small.store")), smallBench);

    // The benches take turns, so that both see the disk as busy as the other.
    OpenBench smallOpen(smallPath, smallBench.projects), largeOpen(largePath, hugeBench.projects);
    HoldWatch watch;
    for (int round = 0; round < rounds; ++round) {
        smallOpen.round(round, watch);
        largeOpen.round(round, watch);
    }
    watch.stop();
    const SaveFigures& small = smallOpen.figures();
    const SaveFigures& large = largeOpen.figures();
    std::printf("saving one retitled task, %d rounds each, on a bench of %d projects and %d tasks (large) and of %d "
                "and %d (small):\n",
                rounds, hugeBench.projects, hugeBench.tasks, smallBench.projects, smallBench.tasks);
    print("small:", small);
    print("large:", large);
    std::printf("large / small: save median %.2f, worst %.2f; the turn after median %.2f, worst %.2f "
                "(aim: about 1)\n",
                median(large.saves) / median(small.saves), slowest(large.saves) / slowest(small.saves),
                median(large.turns) / median(small.turns), slowest(large.turns) / slowest(small.turns));
    std::printf("longest hold of the interface thread on the large bench: %.1f ms (aim: at most 16 ms)\n",
                large.longestHold);
    return 0;
}
