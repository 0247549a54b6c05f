#include "model/project_rollup.h"

#include "model/project.h"
#include "model/remote_source.h"

std::optional<ProjectRollup> ProjectRollup::forProject(const QHash<QString, ProjectRollup>& rollups,
                                                       const Project& project)
{
    const RemoteSource* remote = project.remote();
    if (!remote || remote->isDeleted())
        return std::nullopt;

    const QString key = remote->key();
    auto found = rollups.constFind(key);
    // The stack may have read the repository's name in another letter case.
    for (auto it = rollups.cbegin(); found == rollups.cend() && it != rollups.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            found = it;
    if (found == rollups.cend())
        return std::nullopt;

    const ProjectRollup& rollup = found.value();
    if (rollup.major + rollup.minor + rollup.patch + rollup.current + rollup.pending == 0)
        return std::nullopt;
    return rollup;
}
