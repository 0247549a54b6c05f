// The repository sync end to end against the GitHub stand-in on loopback:
// 100 linked repositories with 20 open pull requests each, read through the
// GitHub client, written into a fresh bench store (2,000 cached rows made) and
// saved. Run once as one sync with one batch read, and as eight syncs started
// together over an eighth of the projects each, so eight reads are in flight
// at once as when several screens sync side by side. Prints both at the end;
// the aim is under 2 s.

#include "forge/github_client.h"
#include "platform/http_transport.h"
#include "forge/sync_service.h"
#include "model/bench_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"
#include "run_collector.h"
#include "support/github_stand_in.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int repositoryCount = 100;
constexpr int pullRequestsEach = 20;

struct ForgeBenchServer {
    ForgeBenchServer()
    {
        github.addLogin(u"t"_s, u"octo"_s);
        for (int n = 0; n < repositoryCount; ++n)
            github.addRepository(
                {u"acme"_s, u"repo-%1"_s.arg(n), {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, pullRequestsEach});
    }
    GitHubStandIn github;
    HTTPTransport transport;
    GitHubClient client{transport, TokenStore::known(u"t"_s), github.baseAddress()};
};

// A fresh store with every project linked to its repository.
std::unique_ptr<ModelContext> linkedBench(QList<Project*>& projects)
{
    auto context = ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema()}});
    if (!context)
        return nullptr;
    projects.clear();
    for (int n = 0; n < repositoryCount; ++n) {
        Project* project =
            (*context)->insert(ModelObject::make<Project>(u"Project %1"_s.arg(n), nullptr, Stage::idea, QString(),
                                                          QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        ModelObject::make<RemoteSource>(u"acme"_s, u"repo-%1"_s.arg(n), QString(), Provider::github)
            ->setProject(project);
        projects.append(project);
    }
    return std::move(*context);
}

void syncAHundred(benchmark::State& state, int inFlight)
{
    ForgeBenchServer server;
    const SyncService service(
        [&](Provider) { return std::shared_ptr<const Forge>(std::shared_ptr<void>(), &server.client); });
    for (auto _ : state) {
        state.PauseTiming();
        QList<Project*> projects;
        auto context = linkedBench(projects);
        if (!context) {
            state.SkipWithError("the bench store did not open");
            return;
        }
        QObject receiver;
        int finished = 0, read = 0;
        bool failed = false;
        state.ResumeTiming();
        const qsizetype share = (projects.size() + inFlight - 1) / inFlight;
        for (qsizetype start = 0; start < projects.size(); start += share)
            service.sync(projects.mid(start, share), *context, QDateTime::currentDateTimeUtc(), &receiver,
                         [&](auto outcome) {
                             ++finished;
                             failed = failed || !outcome;
                             read += outcome ? outcome->repositoriesRead : 0;
                         });
        if (!waitUntil([&] { return finished == inFlight; }) || failed || read != repositoryCount) {
            state.SkipWithError("the sync did not read every repository");
            return;
        }
    }
}
void SyncInOneRead(benchmark::State& state)
{
    syncAHundred(state, 1);
}
BENCHMARK(SyncInOneRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void SyncWithEightReadsInFlight(benchmark::State& state)
{
    syncAHundred(state, 8);
}
BENCHMARK(SyncWithEightReadsInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each read logs its budget at debug level; it would bury the figures.
    QLoggingCategory::setFilterRules(u"com.brindlecove.Tavrin.*.debug=false"_s);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("Sync of %d repositories with %d open pull requests each: %s ms in one read, %s ms with 8 reads in "
                "flight (aim: under 2000 ms)\n",
                repositoryCount, pullRequestsEach,
                RunCollector::figure(collector.time("SyncInOneRead"), "%.0f").c_str(),
                RunCollector::figure(collector.time("SyncWithEightReadsInFlight"), "%.0f").c_str());
    return collector.anyFailed() ? 1 : 0;
}
