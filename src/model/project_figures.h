#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>

class ModelContext;
class Project;

// The time figures a project shows among many: the time logged on it and when
// it was last touched, always equal to Project::loggedSeconds and
// Project::lastTouched. A project that no unsaved time entry or session
// concerns, as it is now or as it was saved, has its sessions summed by the
// store in one grouped query instead of having every entry and session object
// made; the others are walked in memory.
struct ProjectFigures {
    double loggedSeconds = 0;
    QDateTime lastTouched;

    static QHash<const Project*, ProjectFigures> of(const ModelContext& context, const QList<Project*>& projects,
                                                    const QDateTime& now);
};
