#pragma once

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"
#include "ui/look_scope.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Settings in a file of their own, the app-wide and window state over them, a
// store in memory with the bench's and the stack caches' tables, a clock over
// it, and a window-sized host with a look for the widget under test.
class ProjectScreenTest : public testing::Test {
protected:
    static std::unique_ptr<ModelContext> openStore()
    {
        auto context = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        return context ? std::move(*context) : nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(context, nullptr);
        host.resize(1200, 800);
        LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.0});
    }

    Category* makeCategory(const QString& name, Category::GitHubLinks links = Category::GitHubLinks::no)
    {
        return context->insert(ModelObject::make<Category>(name, 0, 0, links));
    }

    Project* makeProject(const QString& name, Stage stage = Stage::building, Category* category = nullptr,
                         const QString& detail = {})
    {
        return context->insert(ModelObject::make<Project>(name, category, stage, detail,
                                                          QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    }

    ProjectTask* makeTask(Project* project, const QString& title, TaskColumn column)
    {
        ProjectTask* task =
            context->insert(ModelObject::make<ProjectTask>(title, QString(), column, Priority::medium, NextKind::doIt,
                                                           std::nullopt, QDateTime::currentDateTimeUtc(), 1.0));
        task->setProject(project);
        return task;
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    std::unique_ptr<ModelContext> context = openStore();
    // Made afresh by a fixture that swaps the store.
    std::unique_ptr<TimeKeeper> clock = std::make_unique<TimeKeeper>(*context, defaults);
    QWidget host;
};
