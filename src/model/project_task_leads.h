#pragma once

#include <QHash>
#include <QList>

class ModelContext;
class Project;
class ProjectTask;

// The tasks a project's card and list row lead with: the first task doing and
// the first to do, in board order, and the open tasks with a due date, in row
// order; always what Project::firstInColumn and Project::openDueTasks give.
// For projects that no unsaved task concerns, as it is now or as it was
// saved, the store answers for all of them in one query, where asking
// project by project would run three; the others ask their own way.
struct ProjectTaskLeads {
    ProjectTask* firstDoing = nullptr;
    ProjectTask* firstTodo = nullptr;
    QList<ProjectTask*> openDue;

    static QHash<const Project*, ProjectTaskLeads> of(const ModelContext& context, const QList<Project*>& projects);
};
