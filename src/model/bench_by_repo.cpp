#include "model/bench_by_repo.h"

#include "model/project.h"
#include "model/remote_source.h"

BenchByRepo::BenchByRepo(const QList<Project*>& projects)
{
    for (Project* project : projects) {
        const RemoteSource* remote = project->remote();
        if (project->isDeleted() || !remote || remote->isDeleted())
            continue;
        const QString key = remote->key().toLower();
        if (!byKey.contains(key))
            byKey.insert(key, project);
    }
}

Project* BenchByRepo::project(const QString& key) const
{
    return byKey.value(key.toLower(), nullptr);
}
