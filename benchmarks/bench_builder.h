#pragma once

// Builds a bench store of a chosen size in a file, for the benchmarks that
// open, save or start on a large bench.

#include "model/bench_save.h"
#include "model/bench_schema.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"

#include <QString>

#include <memory>

struct BenchSize {
    int projects, tasks, days, entries;
};

inline constexpr BenchSize largeBench{200, 20'000, 2'000, 100'000};
// The largest bench a busy user has: five hundred projects.
inline constexpr BenchSize hugeBench{500, 50'000, 5'000, 100'000};
inline constexpr BenchSize smallBench{2, 20, 10, 50};

// Writes the bench to the store file at `path` and returns the path.
inline QString buildBench(const QString& path, BenchSize size)
{
    auto context = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), path, benchSchema()}});
    if (!context)
        qFatal("%s", qPrintable(context.error().message()));
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const Calendar calendar(QStringLiteral("UTC"), QStringLiteral("en_US"));
    auto* category = (*context)->insert(ModelObject::make<Category>(QStringLiteral("Work"), 1, 0, Category::GitHubLinks::yes));
    QList<Project*> projects;
    for (int p = 0; p < size.projects; ++p)
        projects.append((*context)->insert(
            ModelObject::make<Project>(QStringLiteral("Project %1").arg(p), category, Stage::building,
                                       QStringLiteral("What done looks like"), start, std::nullopt, QString())));
    QList<ProjectTask*> tasks;
    for (int t = 0; t < size.tasks; ++t) {
        auto task =
            ModelObject::make<ProjectTask>(QStringLiteral("Task %1").arg(t), QStringLiteral("A note"), TaskColumn::todo,
                                           Priority::medium, NextKind::doIt, std::nullopt, start.addSecs(t), double(t));
        task->setProject(projects[t % projects.size()]);
        tasks.append(task.get());
    }
    for (int d = 0; d < size.days; ++d)
        ModelObject::make<PlannedDay>(start.addDays(d % 365), calendar, double(d))->setTask(tasks[d % tasks.size()]);
    for (int e = 0; e < size.entries; ++e) {
        auto entry = ModelObject::make<TimeEntry>(projects[e % projects.size()], QStringLiteral("work"), start);
        ModelObject::make<TimeSession>(start.addSecs(e * 60), start.addSecs(e * 60 + 1800))->setEntry(entry.get());
    }
    if (!saveBench(**context))
        qFatal("could not save the bench");
    return path;
}

// The built bench as the app opens it: no row read yet.
inline std::unique_ptr<ModelContext> openBuiltBench(const QString& path)
{
    auto opened = ModelContext::open({StoreConfiguration{QStringLiteral("bench"), path, benchSchema()}});
    if (!opened)
        qFatal("%s", qPrintable(opened.error().message()));
    return std::move(*opened);
}
