#pragma once

#include "route_test.h"

#include "model/remote_source.h"

// A small bench the write routes' tables work on: projects Kiln and Loom, a
// category, a project backed by a repository, tasks in several columns, one of
// them planned and one repeating, a finished time entry and a running one.
class BenchRoutes : public RouteTest {
protected:
    Category* design = addCategory(QStringLiteral("Design"), 0);
    Project* kiln = addProject(QStringLiteral("Kiln"));
    Project* loom = addProject(QStringLiteral("Loom"), Stage::ongoing);
    Project* forge = backedProject(QStringLiteral("Forge"));
    ProjectTask* glaze = addTask(*kiln, QStringLiteral("Glaze"));
    ProjectTask* fire = addTask(*kiln, QStringLiteral("Fire"), TaskColumn::doing);
    ProjectTask* sweep = repeating(addTask(*kiln, QStringLiteral("Sweep")), 7);
    ProjectTask* warp = addTask(*loom, QStringLiteral("Warp"));
    TimeEntry* logged =
        addEntry(kiln, {{berlin(2026, 3, 4, 9, 0), berlin(2026, 3, 4, 10, 0)}}, QStringLiteral("kiln work"));
    TimeEntry* ticking = addEntry(loom, {{now.addSecs(-3600), std::nullopt}});

    BenchRoutes()
    {
        // Monday of this week.
        plan(*glaze, berlin(2026, 3, 2), 1);
        save();
    }

    Project* backedProject(const QString& name)
    {
        Project* project = addProject(name);
        RemoteSource* remote = context->insert(ModelObject::make<RemoteSource>(
            QStringLiteral("brindle"), QStringLiteral("forge"), QString(), Provider::github));
        project->setRemote(remote);
        save();
        return project;
    }

    ProjectTask* repeating(ProjectTask* task, int days)
    {
        task->setRepeatsEvery(days);
        save();
        return task;
    }

    // The text with "{glaze}", "{fire}", "{warp}", "{kiln}", "{logged}" and
    // "{ticking}" replaced by those objects' ids.
    QString withIds(QString text) const
    {
        const std::pair<const char*, QUuid> ids[] = {
            {"{glaze}", glaze->id()}, {"{fire}", fire->id()},     {"{warp}", warp->id()},
            {"{kiln}", kiln->id()},   {"{logged}", logged->id()}, {"{ticking}", ticking->id()},
        };
        for (const auto& [name, id] : ids)
            text.replace(QLatin1StringView(name), uuidText(id));
        return text;
    }
};
