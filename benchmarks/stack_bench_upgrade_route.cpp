// One project's upgrades as an agent asks for them, through the real router,
// against the floor every answer stands on: reading the cached package rows
// once. The bench and the caches are in memory, as the app keeps the caches.

#include "stack_bench_upgrade_route.h"

#include "agentapi/agent_api.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"
#include "platform/uuid_text.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int projects = 200;
constexpr int packagesPerProject = 50;
constexpr int briefingsPerPackageName = 3;

struct Caches {
    std::unique_ptr<ModelContext> context;
    QString asked; // the path of the project asked about
};

// 200 bench projects, each on its repository and tracked by the account, with
// 50 packages each: a third clear and batch-safe, a third clear alone, the
// rest blocked or unjudged, and release notes across most jumps.
Caches& caches()
{
    static Caches built = [] {
        Caches made;
        auto opened = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), QString(), benchSchema()},
                                          StoreConfiguration{QStringLiteral("tavrin"), QString(), cacheSchema()}});
        made.context = std::move(*opened);
        ModelContext& context = *made.context;
        for (int p = 0; p < projects; ++p) {
            const QString name = QStringLiteral("project-%1").arg(p);
            Project* project = context.insert(ModelObject::make<Project>(
                name, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
            project->setRemote(context.insert(
                ModelObject::make<RemoteSource>(QStringLiteral("acme"), name, QString(), Provider::github)));
            const QString key = project->remote()->key();
            context.insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), name, key));
            for (int k = 0; k < packagesPerProject; ++k) {
                const QString packageName = QStringLiteral("pkg-%1-%2").arg(p).arg(k);
                auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), packageName);
                package->setRegistry(k % 7 == 0 ? QStringLiteral("pypi") : QStringLiteral("npm"));
                package->setInstalledVersion(QStringLiteral("1.%1.0").arg(k % 5));
                package->setLatestVersion(QStringLiteral("2.%1.0").arg(k % 5));
                package->setProjects({name});
                context.insert(package);
                if (k % 6 != 5) {
                    static const char* const states[] = {"clear", "clear", "blocked_with_path", "unknown", "clear"};
                    auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), key, packageName);
                    analysis->setStateRaw(QString::fromLatin1(states[k % 5]));
                    analysis->setBatchSafe(k % 2 == 0);
                    analysis->setTargetVersion(QStringLiteral("2.%1.0").arg(k % 5));
                    analysis->setBlockers(
                        {UpgradeBlocker{QStringLiteral("node"), QStringLiteral(">=16"), QStringLiteral(">=18"),
                                        QStringLiteral("engine"), std::nullopt}});
                    analysis->setUpgradePlan(
                        {UpgradeStep{packageName, QStringLiteral("1.0.0"), QStringLiteral("2.0.0"), std::nullopt}});
                    context.insert(analysis);
                }
                for (int b = 0; b < briefingsPerPackageName && p % 10 == 0; ++b) {
                    auto briefing = ModelObject::make<TavrinBriefing>(QUuid::createUuid(), package->registry(),
                                                                      packageName, QStringLiteral("2.0.%1").arg(b));
                    ReleaseSummaryBody summary;
                    summary.breaking = QList<BriefingItem>{
                        {QStringLiteral("Renamed an option"), std::nullopt, QStringList{QStringLiteral("configure")}}};
                    briefing->setSummary(summary);
                    context.insert(briefing);
                }
            }
            if (p == projects / 2)
                made.asked = QStringLiteral("/v1/projects/") + uuidText(project->id()) + QStringLiteral("/upgrades");
        }
        if (!context.save())
            std::fprintf(stderr, "could not save the caches\n");
        return made;
    }();
    return built;
}

void upgradeRoute(benchmark::State& state)
{
    AgentAPI api;
    api.context = caches().context.get();
    const HTTPRequest request{QStringLiteral("GET"), caches().asked, {}, {}};
    for (auto _ : state) {
        const HTTPResponse reply = api.handle(request);
        if (reply.status != 200) {
            state.SkipWithError("the route did not answer 200");
            return;
        }
        benchmark::DoNotOptimize(reply.body);
    }
}

void readPackageRows(benchmark::State& state)
{
    ModelContext& context = *caches().context;
    for (auto _ : state)
        benchmark::DoNotOptimize(context.fetch<TavrinPackage>());
}

} // namespace

namespace UpgradeRouteBench {

void registerCases()
{
    benchmark::RegisterBenchmark("upgrade_route/answer", upgradeRoute)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("upgrade_route/package_rows_read", readPackageRows)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void printSummary(const RunCollector& collector)
{
    const std::optional<double> answer = collector.time("upgrade_route/answer", "median");
    std::printf(
        "upgrade route, one project of %d with %d packages cached: %s ms (median; aim: under 5), "
        "answer / reading the package rows once = %s\n",
        projects, projects * packagesPerProject,
        RunCollector::figure(answer ? std::optional(*answer / 1000) : std::nullopt, "%.3f").c_str(),
        RunCollector::figure(collector.ratio("upgrade_route/answer", "upgrade_route/package_rows_read", "median"))
            .c_str());
}

} // namespace UpgradeRouteBench
