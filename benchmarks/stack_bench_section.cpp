// The stack section over a large stack: 200 projects on the bench and in the
// account, 10,000 watched packages in the stack caches. Painting the section,
// switching its tabs, moving its package filter on and opening a project's
// full view, each against the same step over an empty stack in the same run.

#include "stack_bench_section.h"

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
#include "stackview/dashboard_view.h"
#include "stackview/expanded_project.h"
#include "stackview/tool_button.h"
#include "widget_bench.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int stackProjects = 200;
constexpr int stackPackages = 10'000;
constexpr double paintAim = 150;
constexpr double tabAim = 50;
constexpr double filterAim = 16;

// A window's state over bench and caches, with a window-sized host.
struct StackWorld {
    QTemporaryDir dir;
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<AppWide> wide;
    std::unique_ptr<AppState> state;
    QWidget host;

    explicit StackWorld(int projects, int packages)
    {
        context = std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.ini")));
        wide = std::make_unique<AppWide>(*defaults);
        state = std::make_unique<AppState>(*wide, std::nullopt, std::nullopt);
        for (int i = 0; i < projects; ++i) {
            const QString name = QStringLiteral("project-%1").arg(i);
            // Every other account project is on the bench.
            if (i % 2 == 0) {
                Project* project = context->insert(ModelObject::make<Project>(
                    name, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
                project->setRemote(
                    context->insert(ModelObject::make<RemoteSource>(u"acme"_qs, name, QString(), Provider::github)));
            }
            context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), name,
                                                                QStringLiteral("github:acme/") + name));
        }
        for (int i = 0; i < packages; ++i) {
            auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), QStringLiteral("package-%1").arg(i));
            package->setRegistry(i % 7 == 0 ? u"pypi"_qs : u"npm"_qs);
            package->setInstalledVersion(QStringLiteral("1.%1.0").arg(i % 5));
            package->setLatestVersion(i % 3 == 0 ? u"2.0.0"_qs : QStringLiteral("1.%1.0").arg(i % 5));
            package->setSummary(QStringLiteral("Package number %1 of the large stack").arg(i));
            // Most packages are on one or two projects; a few on none.
            if (i % 50 != 0)
                package->setProjects({QStringLiteral("project-%1").arg(i % projects),
                                      QStringLiteral("project-%1").arg((i * 7) % projects)});
            context->insert(package);
            if (i % 5 == 0) {
                auto analysis = ModelObject::make<TavrinAnalysis>(
                    QUuid::createUuid(), QStringLiteral("github:acme/project-%1").arg(i % projects),
                    QStringLiteral("package-%1").arg(i));
                analysis->setStateRaw(i % 10 == 0 ? u"clear"_qs : u"blocked_with_path"_qs);
                context->insert(analysis);
            }
        }
        WidgetBenchApp::showHost(host, QSize(1280, 780));
    }

    std::unique_ptr<DashboardView> section()
    {
        auto view = std::make_unique<DashboardView>(*state, *context, DashboardView::Services{}, &host);
        view->resize(host.size());
        view->show();
        return view;
    }
};

std::unique_ptr<StackWorld> large;
std::unique_ptr<StackWorld> empty;

// The section made and painted, as when the window turns to the stack.
void paintSection(benchmark::State& s, StackWorld& world)
{
    world.state->place().setTavrinTab(TavrinTab::packages);
    for (auto _ : s) {
        auto view = world.section();
        WidgetBenchApp::settle();
        view->grab();
    }
}

// From the packages tab to the projects tab and back, each painted.
void switchTabs(benchmark::State& s, StackWorld& world)
{
    world.state->place().setTavrinTab(TavrinTab::packages);
    auto view = world.section();
    WidgetBenchApp::settle();
    for (auto _ : s) {
        world.state->place().setTavrinTab(
            world.state->place().tavrinTab() == TavrinTab::packages ? TavrinTab::projects : TavrinTab::packages);
        WidgetBenchApp::settle();
        view->grab();
    }
}

// One press of the filter button, the groups made again and painted.
void stepFilter(benchmark::State& s, StackWorld& world)
{
    world.state->place().setTavrinTab(TavrinTab::packages);
    auto view = world.section();
    WidgetBenchApp::settle();
    for (auto _ : s) {
        Q_EMIT view->toolButton(QStringLiteral("filterTool"))->clicked();
        WidgetBenchApp::settle();
        view->grab();
    }
}

// From the click on a project's card to its full view laid out, as the
// projects tab opens it: about a hundred packages on the large stack.
void expandProject(benchmark::State& s, StackWorld& world)
{
    const QString project = QStringLiteral("project-0");
    for (auto _ : s) {
        ExpandedProject view(AccountEnvironment{}, *world.context, [](const QUrl&) {},
                             ExpandedProject::Opening{project, project,
                                                      {QStringLiteral("github:acme/") + project, {}, {}, {}}, {}},
                             [] {}, &world.host);
        view.show();
        WidgetBenchApp::settle();
    }
}

} // namespace

void SectionBench::registerCases()
{
    std::fprintf(stderr, "Filling the stack caches...\n");
    large = std::make_unique<StackWorld>(stackProjects, stackPackages);
    empty = std::make_unique<StackWorld>(0, 0);
    const auto both = [](const char* name, void (*step)(benchmark::State&, StackWorld&)) {
        benchmark::RegisterBenchmark((std::string("stack/") + name).c_str(),
                                     [step](benchmark::State& s) { step(s, *large); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("stack_empty/") + name).c_str(),
                                     [step](benchmark::State& s) { step(s, *empty); })
            ->Unit(benchmark::kMillisecond);
    };
    both("paint_section", paintSection);
    both("switch_tab", switchTabs);
    both("step_filter", stepFilter);
    both("expand_project", expandProject);
}

void SectionBench::printSummary(const RunCollector& collector)
{
    std::printf("\na stack of %d projects and %d packages, against an empty stack:\n", stackProjects, stackPackages);
    const auto line = [&](const char* what, const char* name, double aim) {
        const std::string big = std::string("stack/") + name;
        std::printf("  %s: %s ms (aim under %.0f ms), %sx the empty stack\n", what,
                    RunCollector::figure(collector.time(big)).c_str(), aim,
                    RunCollector::figure(collector.ratio(big, std::string("stack_empty/") + name)).c_str());
    };
    line("painting the section", "paint_section", paintAim);
    line("switching tabs", "switch_tab", tabAim);
    line("moving the package filter on", "step_filter", filterAim);
    line("expanding a project", "expand_project", tabAim);
    // The worlds' widgets go before the application does.
    large.reset();
    empty.reset();
}
