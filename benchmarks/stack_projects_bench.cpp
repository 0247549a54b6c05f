// The stack's projects tab over a large stack: 200 account projects, half of
// them on the bench, and 10,000 watched packages in the caches, fifty to a
// project. Opening one project's full view, against opening that of a project
// with no package in the same run, and building the tab itself.

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "stackview/expanded_project.h"
#include "stackview/tavrin_projects_view.h"
#include "widget_bench.h"

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int stackProjects = 200;
constexpr int stackPackages = 10'000;
constexpr double expandAim = 50;

struct ProjectsWorld {
    QTemporaryDir dir;
    std::unique_ptr<ModelContext> context =
        std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    QWidget host;

    ProjectsWorld()
    {
        for (int i = 0; i < stackProjects; ++i) {
            const QString name = QStringLiteral("project-%1").arg(i);
            const QString repo = QStringLiteral("github:acme/") + name;
            if (i % 2 == 0) {
                Project* project = context->insert(ModelObject::make<Project>(
                    name, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
                ModelObject::make<RemoteSource>(QStringLiteral("acme"), name, QString(), Provider::github)
                    ->setProject(project);
            }
            context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), name, repo));
        }
        context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), QStringLiteral("bare"),
                                                            QStringLiteral("github:acme/bare")));
        for (int i = 0; i < stackPackages; ++i) {
            const QString name = QStringLiteral("package-%1").arg(i);
            const QString project = QStringLiteral("project-%1").arg(i % stackProjects);
            auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), name);
            package->setRegistry(i % 7 == 0 ? QStringLiteral("pypi") : QStringLiteral("npm"));
            package->setInstalledVersion(QStringLiteral("1.%1.0").arg(i % 5));
            package->setLatestVersion(i % 3 == 0 ? QStringLiteral("2.0.0") : QStringLiteral("1.%1.0").arg(i % 5));
            package->setProjects({project});
            context->insert(package);
            if (i % 2 == 0) {
                auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), QStringLiteral("github:acme/") + project, name);
                analysis->setStateRaw(i % 4 == 0 ? QStringLiteral("clear") : QStringLiteral("blocked_with_path"));
                analysis->setBatchSafe(i % 8 == 0);
                context->insert(analysis);
            }
        }
        // "bare" holds a single package, so it has a card and an all but empty view.
        auto lone = ModelObject::make<TavrinPackage>(QUuid::createUuid(), QStringLiteral("lone"));
        lone->setRegistry(QStringLiteral("npm"));
        lone->setProjects({QStringLiteral("bare")});
        context->insert(lone);
        WidgetBenchApp::showHost(host, QSize(1280, 780));
    }
};

ProjectsWorld* world = nullptr;

// From the click to the full view laid out, as the tab opens it.
void expand(benchmark::State& s, const QString& project)
{
    for (auto _ : s) {
        ExpandedProject view(AccountEnvironment{}, *world->context, [](const QUrl&) {},
                             ExpandedProject::Opening{project, project,
                                                      {QStringLiteral("github:acme/") + project, {}, {}, {}}, {}},
                             [] {}, &world->host);
        view.show();
        WidgetBenchApp::settle();
    }
}

void expandBusyProject(benchmark::State& s)
{
    expand(s, QStringLiteral("project-0"));
}

void expandBareProject(benchmark::State& s)
{
    expand(s, QStringLiteral("bare"));
}

void showProjectsTab(benchmark::State& s)
{
    for (auto _ : s) {
        TavrinProjectsView tab(world->state, *world->context, AccountEnvironment{}, [](const QUrl&) {}, {},
                               &world->host);
        tab.resize(world->host.size());
        tab.show();
        WidgetBenchApp::settle();
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    std::fprintf(stderr, "Building the stack...\n");
    ProjectsWorld built;
    world = &built;
    benchmark::RegisterBenchmark("projects/expand_busy", expandBusyProject)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("projects/expand_bare", expandBareProject)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("projects/show_tab", showProjectsTab)->Unit(benchmark::kMillisecond);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\na stack of %d projects and %d packages (aim: a project opened in under %.0f ms):\n",
                stackProjects, stackPackages, expandAim);
    std::printf("  opening a project of 50 packages: %s ms\n",
                RunCollector::figure(collector.time("projects/expand_busy")).c_str());
    std::printf("  against one of a single package: %s times as long\n",
                RunCollector::figure(collector.ratio("projects/expand_busy", "projects/expand_bare")).c_str());
    std::printf("  building the projects tab: %s ms\n",
                RunCollector::figure(collector.time("projects/show_tab")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
