#include "bench/bench_search.h"

#include "model/project.h"

#include <algorithm>

qsizetype BenchSearch::matchCount(const QList<Project*>& projects, const std::optional<QString>& query)
{
    if (!query || query->isEmpty())
        return 0;
    return std::ranges::count_if(
        projects, [&query](const Project* project) { return !project->isDeleted() && project->matches(*query); });
}

QString BenchSearch::countText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 project") : QStringLiteral("%1 projects").arg(count);
}
