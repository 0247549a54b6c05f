#pragma once

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// Settings in a file of their own, the app-wide state over them, and window
// states made over both.
class AppStateTest : public testing::Test {
protected:
    std::unique_ptr<AppState> makeState(std::optional<WindowMemory> memory = std::nullopt,
                                        std::optional<BenchWindow::Seed> seed = std::nullopt)
    {
        return std::make_unique<AppState>(wide, std::move(memory), std::move(seed));
    }

    WindowMemory memoryFor(const QUuid& id) { return WindowMemory(defaults, id); }

    // Runs the event loop until `done` holds or a generous limit passes.
    template <class Done> static bool waitFor(Done done, int limitMs = 5000)
    {
        QDeadlineTimer deadline(limitMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Runs the event loop until a timer started now for `delay` has fired, and
    // with it every timer that was due earlier: the barrier before checking
    // that a timer did nothing.
    static bool passTimersDueWithin(std::chrono::milliseconds delay)
    {
        bool passed = false;
        QTimer::singleShot(delay, QCoreApplication::instance(), [&passed] { passed = true; });
        return waitFor([&passed] { return passed; }, int(delay.count()) + 5000);
    }

    // Lets posted work (zero-delay timers) run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // A project on the bench, connected to "owner/repo" when both are given.
    Project* makeProject(const QString& name, const QString& owner = {}, const QString& repo = {})
    {
        Project* project = bench->insert(ModelObject::make<Project>(
            name, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        if (!owner.isEmpty())
            project->setRemote(
                bench->insert(ModelObject::make<RemoteSource>(owner, repo, QString(), Provider::github)));
        return project;
    }

    ProjectTask* makeTask(Project* project, const QString& title, TaskColumn column, double sortIndex = 1)
    {
        ProjectTask* task =
            bench->insert(ModelObject::make<ProjectTask>(title, QString(), column, Priority::medium, NextKind::doIt,
                                                         std::nullopt, QDateTime::currentDateTimeUtc(), sortIndex));
        task->setProject(project);
        return task;
    }

    static std::unique_ptr<ModelContext> openBench()
    {
        // The stack caches too, as the app holds them beside the bench.
        auto context =
            ModelContext::open({StoreConfiguration{QStringLiteral("bench"), QString(), benchSchema() + cacheSchema()}});
        return context ? std::move(*context) : nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<ModelContext> bench = openBench();
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
};
