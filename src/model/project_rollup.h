#pragma once

#include <QHash>
#include <QString>

#include <optional>

class Project;

// The package counts of one repository, as the stack reads them.
struct ProjectRollup {
    int major = 0;
    int minor = 0;
    int patch = 0;
    int current = 0;
    int pending = 0;
    int skipped = 0;
    int ready = 0;
    int blocked = 0;

    // The rollup of the project's repository, looked up by repository key exactly
    // and then without regard to letter case; none when the project has no live
    // remote, no rollup matches, or the match counts no packages at all.
    static std::optional<ProjectRollup> forProject(const QHash<QString, ProjectRollup>& rollups,
                                                   const Project& project);

    friend bool operator==(const ProjectRollup&, const ProjectRollup&) = default;
};
