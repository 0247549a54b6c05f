#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class ModelContext;
class Project;

// The figures a project shows among many: the time logged on it, when it was
// last touched, its task counts and whether a task is unseen, always equal to
// Project::loggedSeconds, Project::lastTouched, Project::taskCountText and
// Project::hasUnseen. A project that no unsaved time entry, session or task
// concerns, as it is now or as it was saved, has its rows summed by the store
// in grouped queries over those projects alone, instead of having every
// entry, session and task object made; the others are walked in memory.
struct ProjectFigures {
    double loggedSeconds = 0;
    QDateTime lastTouched;
    qsizetype liveTasks = 0;
    qsizetype doneTasks = 0;
    bool hasUnseen = false;

    // "done/live", as Project::taskCountText gives it.
    QString taskCountText() const;

    static QHash<const Project*, ProjectFigures> of(const ModelContext& context, const QList<Project*>& projects,
                                                    const QDateTime& now);
};
