#pragma once

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/menu_commands.h"
#include "bench/bench_window_root.h"
#include "bench/root_view.h"
#include "bench/bench_windows.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "forge/deploy_watch.h"
#include "forge/forge_services.h"
#include "support/wait_until.h"
#include "time/time_keeper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Settings in a file of their own, the app-wide state over them, a registry of
// bench windows over that, a store in memory to put projects in, and a clock
// over the store.
class BenchFixture : public testing::Test {
protected:
    static std::unique_ptr<ModelContext> openStore()
    {
        auto context = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        return context ? std::move(*context) : nullptr;
    }

    Project* addProject(const QString& name)
    {
        return context->insert(ModelObject::make<Project>(name, nullptr, Stage::planning, QString(),
                                                          QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    }

    ProjectTask* addTask(Project* project, const QString& title)
    {
        auto task = ModelObject::make<ProjectTask>(title, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt,
                                                   std::nullopt, QDateTime::currentDateTimeUtc(), 1.0);
        task->setProject(project);
        return task.get();
    }

    RemoteSource* addRemote(Project* project, Provider provider)
    {
        auto remote = ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("widgets"),
                                                      QStringLiteral("R_1"), provider);
        remote->setProject(project);
        return remote.get();
    }

    PullRequestCache* addRequest(Project* project, const QString& nodeID)
    {
        auto request = ModelObject::make<PullRequestCache>();
        request->setNodeID(nodeID);
        request->setNumber(1);
        request->setCreatedAt(QDateTime::currentDateTimeUtc());
        request->setProject(project);
        return request.get();
    }

    // A window of the registry, shown on the code section.
    std::unique_ptr<BenchWindowRoot> showCodeWindow()
    {
        auto window =
            std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt}, windows,
                                              *context, clock, deploys, MenuCommands::Actions{.quit = [] {}});
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1300, 850);
        window->show();
        window->state().openSection(BenchSection::code);
        window->rootView().refresh();
        return window;
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    BenchWindows windows{&wide};
    // The app's forge services, for the deploy watch the windows show.
    ForgeServices services{defaults, wide.transport()};
    DeployWatch& deploys = services.deploys();
    std::unique_ptr<ModelContext> context = openStore();
    TimeKeeper clock{*context, defaults};
};

// One window of the registry as its root view, over the fixture's bench,
// shown at a usual size.
class RootViewFixture : public BenchFixture {
protected:
    void SetUp() override
    {
        view = std::make_unique<RootView>(*entry->state, *context, clock, windows, deploys, window.id);
        view->resize(1100, 700);
        view->show();
    }

    // Switches the planning section's view as the header's toggle does, and
    // draws the window, without a turn of the event loop.
    void showView(BenchView shown)
    {
        entry->state->place().setBenchView(shown);
        view->refresh();
    }

    BenchWindow window{.id = QUuid::createUuid(), .seed = std::nullopt};
    std::shared_ptr<BenchWindows::Entry> entry = windows.entryFor(window);
    std::unique_ptr<RootView> view;
};
