// The settings window: made and shown until its first page is painted, and
// moving from one tab to the next until the new page is painted.

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "forge/forge_services.h"
#include "model/bench_schema.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "relay/relay_devices.h"
#include "settings/settings_window.h"
#include "widget_bench.h"

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr double showAimMilliseconds = 150;
constexpr double switchAimMilliseconds = 30;

// The app-wide settings in a file of their own and a bench in memory, as the
// window's pages read them, with the forges' sign-ins and a signed-out
// account session lent as the app lends them; their secrets are kept under a
// keychain service of the benchmark's own.
struct SettingsWorld {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    std::unique_ptr<ModelContext> bench =
        std::move(*ModelContext::open({StoreConfiguration{QStringLiteral("bench"), QString(), benchSchema()}}));
    ForgeServices forges{defaults, wide.transport(), secrets()};
    SupabaseAuth account{BackendConfig{}, secrets(), wide.transport(), std::nullopt};

    SettingsWorld()
    {
        wide.setForges(&forges);
        wide.setAccount(&account);
    }
    ~SettingsWorld()
    {
        wide.setForges(nullptr);
        wide.setAccount(nullptr);
    }

    static TokenStore secrets() { return TokenStore(Keychain(QStringLiteral("com.brindlecove.Tavrin.settings-bench"))); }

    SettingsEnvironment environment()
    {
        if (!relayDevices)
            relayDevices = MacLink::RelayDevices::standard({});
        return {.wide = wide,
                .context = *bench,
                .agentEndpoint = [] { return std::optional<AgentEndpoint>(); },
                .devices = *relayDevices};
    }

    std::unique_ptr<MacLink::RelayDevices> relayDevices;
};

SettingsWorld* world = nullptr;

// The window as the app opens it, in the app-wide look, on screen and painted.
struct ShownSettings {
    SettingsWindow window{world->environment()};
    TavrinSceneRoot root{window, world->wide};

    ShownSettings()
    {
        window.show();
        WidgetBenchApp::settle();
        window.repaint();
    }
};

void showWindow(benchmark::State& s)
{
    for (auto _ : s)
        ShownSettings shown;
}

// Each step goes on to the next tab, round all of them.
void switchTab(benchmark::State& s)
{
    ShownSettings shown;
    int index = 0;
    for (auto _ : s) {
        index = (index + 1) % shown.window.pageCount();
        shown.window.showPage(index);
        WidgetBenchApp::settle();
        shown.window.repaint();
    }
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    SettingsWorld built;
    world = &built;
    benchmark::RegisterBenchmark("settings/show", showWindow)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("settings/switch_tab", switchTab)->Unit(benchmark::kMillisecond);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    const auto ofAim = [&](const std::string& name, double aim) {
        const std::optional<double> time = collector.time(name);
        return RunCollector::figure(time ? std::optional(*time / aim) : std::nullopt);
    };
    std::printf("\nthe settings window:\n");
    std::printf("  made, shown and painted: %s ms, %s of the %.0f ms aim\n",
                RunCollector::figure(collector.time("settings/show")).c_str(),
                ofAim("settings/show", showAimMilliseconds).c_str(), showAimMilliseconds);
    std::printf("  moving to the next tab, painted: %s ms, %s of the %.0f ms aim\n",
                RunCollector::figure(collector.time("settings/switch_tab")).c_str(),
                ofAim("settings/switch_tab", switchAimMilliseconds).c_str(), switchAimMilliseconds);
    return collector.anyFailed() ? 1 : 0;
}
