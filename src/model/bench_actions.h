#pragma once

#include "model/stage.h"
#include "model/task_column.h"
#include "model/task_placement.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Calendar;
class ModelContext;
class Project;
class ProjectTask;

// The operations that move work around the planning side of the bench. Every
// view and the agent API go through them, so a task or project moved by hand
// ends up in exactly the state of one moved by an agent.
//
// Apart from `foldBacklog` they never save: each says whether it changed
// anything, and the caller saves when it did.
//
// Order values (a task's sortIndex in its column, a planned day's index within
// its day, a project's board key within its stage) are only ever taken one step
// past an end or halfway between two neighbours; the other entries keep theirs.
// The one exception is a list whose neighbours have run out of room between
// them (the halving has reached the precision of a double, or two entries share
// a value): that list is renumbered 1, 2, 3, … in its present order first.
namespace BenchActions {

// What planning a task on a day does to its plans on other days.
class Leaving {
public:
    enum class Kind { day, everyOtherDay, nothing };

    // The plan on this one calendar day goes (the day it was dragged from),
    // unless that is the target day itself.
    static Leaving day(QDateTime date) { return Leaving(Kind::day, std::move(date)); }
    // Every plan on a calendar day other than the target day goes.
    static Leaving everyOtherDay() { return Leaving(Kind::everyOtherDay, {}); }
    // The other plans stay.
    static Leaving nothing() { return Leaving(Kind::nothing, {}); }

    Kind kind() const { return m_kind; }
    // The day whose plan goes; set only for `day`.
    QDateTime date() const { return m_date; }

private:
    Leaving(Kind kind, QDateTime date) : m_kind(kind), m_date(std::move(date)) {}

    Kind m_kind;
    QDateTime m_date;
};

// Moves a task to a column of its project's board, at the placement. False
// when the task has no project, is placed above itself, or is already there.
bool moveTask(ProjectTask& task, TaskColumn column, const TaskPlacement& placement = {});

// A done task goes back to the end of To do; any other to the end of Done.
bool toggleDone(ProjectTask& task);

// Moves the first live, unfinished task that works on the branch to the end of
// Review; false when there is none or it is in Review already.
bool sendToReview(const QString& branchName, Project& project);

// Moves a task to another project, at the end of the column (its own column
// when none is given). A task without a project keeps none.
void moveToProject(ProjectTask& task, Project& target, std::optional<TaskColumn> column = std::nullopt);

// Plans a task on the calendar day of `day`, at the placement among
// `dayTasks` (the tasks already planned that day, in day order), and removes
// the plans that `leaving` names.
bool planTask(ProjectTask& task, const QDateTime& day, const TaskPlacement& placement, QList<ProjectTask*> dayTasks,
              const Leaving& leaving, ModelContext& context, const Calendar& calendar);

// The live tasks planned on the calendar day of `day`, in day order.
QList<ProjectTask*> tasksPlanned(const QDateTime& day, const ModelContext& context, const Calendar& calendar);

// The live projects of a stage, in board order.
QList<Project*> projectsInStage(Stage stage, const ModelContext& context);

// Finishes the project (for `done`) or reopens it at the end of `stageProjects`,
// the projects of the target stage in board order.
bool setStage(Project& project, Stage stage, QList<Project*> stageProjects, const QDateTime& now);

// Moves every task left in the retired backlog column to the end of its
// project's To do, in backlog order, and saves when it moved any. Returns how
// many it moved.
int foldBacklog(ModelContext& context);

} // namespace BenchActions
