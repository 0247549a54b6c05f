/*
 * Checks the actions that move tasks between columns, projects and planned days, and projects
 * between stages, mainly by the order values they leave behind. The fixture gives a test a context
 * with one project in it, and its helpers insert further projects, tasks and day plans directly,
 * without going through the actions. A test builds a list this way, calls a BenchActions function
 * and compares columns, order values and pending changes. Inserted objects count as pending too,
 * so settle() saves them first where hasChanges() must show only what the action wrote. Placement
 * rules run from tables of cases, and the crowded lists run against both a column and a day.
 */
#include "bench_fixture.h"

#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "platform/reference_date.h"
#include "support/case_name.h"
#include "support/local_time.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// 9 March 2026 is a Monday.
QDateTime march(int day, int hour = 12)
{
    // The hour defaults to noon, so a test that passes only a day also relies on the time of day
    // being ignored; tests that need midnight pass 0.
    return localTime(berlinZone, 2026, 3, day, hour);
}

// GoogleTest builds a new fixture for every test, so nothing inserted or saved in one test is
// visible through the context of another.
class BenchActionsTest : public testing::Test {
protected:
    std::unique_ptr<ModelContext> context = openBench();
    const Calendar calendar{berlinZone, "en_US"};
    // Must stay declared below context: members are initialised in declaration order, and
    // addProject already inserts into the context here.
    Project* project = addProject(u"Kiln"_s, Stage::building);

    // Without a sortIndex the project is placed by a board key taken from its creation time, which
    // is 1 March for every project made here.
    Project* addProject(const QString& name, Stage stage, std::optional<double> sortIndex = std::nullopt)
    {
        Project* made = context->insert(
            ModelObject::make<Project>(name, nullptr, stage, QString(), march(1), std::nullopt, QString()));
        made->setSortIndex(sortIndex);
        return made;
    }

    // A null owner means the fixture's project, not "no project"; tests that need a loose task
    // call setProject(nullptr) afterwards. All tasks share one title, so tests tell them apart by
    // pointer.
    ProjectTask* addTask(TaskColumn column, double sortIndex, Project* owner = nullptr)
    {
        ProjectTask* task = context->insert(ModelObject::make<ProjectTask>(
            u"task"_s, QString(), column, Priority::medium, NextKind::doIt, std::nullopt, march(1), sortIndex));
        task->setProject(owner ? owner : project);
        return task;
    }

    // The task may be null, which gives a plan that belongs to no task. The index is the order
    // value within the day and is independent of the task's sortIndex in its column.
    PlannedDay* plan(ProjectTask* task, const QDateTime& day, double index)
    {
        auto made = ModelObject::make<PlannedDay>(day, calendar, index);
        made->setTask(task);
        return context->insert(made);
    }

    QList<ProjectTask*> column(TaskColumn c) const { return project->tasksInColumn(c); }

    // Saves, so that whatever an action writes afterwards shows as pending.
    void settle() { ASSERT_TRUE(saveBench(*context, march(1))); }
};

std::vector<double> sortIndexes(const QList<ProjectTask*>& tasks)
{
    std::vector<double> out;
    for (const ProjectTask* task : tasks)
        out.push_back(task->sortIndex());
    return out;
}

// Every task passed in must have a plan on that day, since the result of plannedDay is
// dereferenced unchecked.
std::vector<double> dayIndexes(const QList<ProjectTask*>& tasks, const QDateTime& day, const Calendar& calendar)
{
    std::vector<double> out;
    for (const ProjectTask* task : tasks)
        out.push_back(task->plannedDay(day, calendar)->index());
    return out;
}

// ---- Placing a task in a column ---------------------------------------------

// Where the moving task is dropped, relative to the other tasks of Doing.
enum class Drop { end, top, aboveOther, aboveItself, aboveTaskOfReview };

// The placement a drop names; `self` and `elsewhere` serve only the drops that name them.
TaskPlacement placementFor(Drop drop, const QList<ProjectTask*>& others, int anchor, ProjectTask* self = nullptr,
                           ProjectTask* elsewhere = nullptr)
{
    // The anchor is read only for aboveOther and must then be a valid position in others. Likewise
    // aboveItself needs a non-null self, and aboveTaskOfReview a non-null elsewhere.
    switch (drop) {
    case Drop::end:
        return TaskPlacement::end();
    case Drop::top:
        return TaskPlacement::top();
    case Drop::aboveOther:
        return TaskPlacement::before(*others[anchor]);
    case Drop::aboveItself:
        return TaskPlacement::before(*self);
    case Drop::aboveTaskOfReview:
        return TaskPlacement::before(*elsewhere);
    }
    // Every enumerator returns above, so this is reached only by a value outside the enum; it
    // gives the function a result on that path too.
    return TaskPlacement();
}

// One move into Doing: the column's other tasks, where the moving task starts, where it is
// dropped, and what must come out.
struct MoveCase {
    const char* name;
    std::vector<double> doing; // the other tasks of the target column
    TaskColumn from;
    double fromIndex;
    Drop drop;
    int anchor; // position in `doing` for aboveOther
    // The moving task's order value afterwards. Where nothing changes it equals fromIndex.
    double expected;
    // Stands for three things at once: the return value of moveTask, whether the task ends in
    // Doing because of the move, and whether the context has unsaved changes.
    bool changed;

    // GoogleTest finds this by argument lookup and prints the case's name in failure messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class MoveTask : public BenchActionsTest, public testing::WithParamInterface<MoveCase> {};

// Besides the moved task's new value, this pins down that the neighbours keep theirs: with room in
// the list, a move writes to one task only.
TEST_P(MoveTask, TakesTheOrderValueOfItsPlacementAndLeavesTheOthersAlone)
{
    const MoveCase& c = GetParam();
    QList<ProjectTask*> others;
    for (double index : c.doing)
        others.append(addTask(TaskColumn::doing, index));
    // Sits in Review in every case, though only aboveTaskOfReview uses it as an anchor; in the
    // other cases it shows that a move leaves a foreign column alone.
    ProjectTask* elsewhere = addTask(TaskColumn::review, 1);
    ProjectTask* task = addTask(c.from, c.fromIndex);
    // Without this save the inserted tasks would still be pending, and the cases that expect no
    // change would fail at the hasChanges() check.
    settle();

    const TaskPlacement placement = placementFor(c.drop, others, c.anchor, task, elsewhere);
    EXPECT_EQ(BenchActions::moveTask(*task, TaskColumn::doing, placement), c.changed);

    // An unchanged case must leave the task in the column it started from, so the expected column
    // depends on the flag.
    EXPECT_EQ(task->column(), c.changed ? TaskColumn::doing : c.from);
    EXPECT_EQ(task->sortIndex(), c.expected);
    EXPECT_EQ(sortIndexes(others), c.doing);
    EXPECT_EQ(elsewhere->sortIndex(), 1);
    EXPECT_EQ(context->hasChanges(), c.changed);
}

// The end is the last value plus 1, the top is the first value minus 1, and a place between two
// tasks is their midpoint: {1, 3} gives 2. An empty column gives 1 at its end and 0 at its top.
// The moving task is not its own neighbour: AlreadyLast computes 4 + 1 = 5, the value it has, so
// nothing is written. An anchor from another column falls back to the end, again 4 + 1 = 5.
INSTANTIATE_TEST_SUITE_P(
    Placements, MoveTask,
    testing::Values(
        MoveCase{"IntoEmptyColumnAtEnd", {}, TaskColumn::todo, 7, Drop::end, 0, 1, true},
        MoveCase{"IntoEmptyColumnAtTop", {}, TaskColumn::todo, 7, Drop::top, 0, 0, true},
        MoveCase{"AtTopOfColumn", {2, 4}, TaskColumn::todo, 7, Drop::top, 0, 1, true},
        MoveCase{"AfterLast", {1, 4}, TaskColumn::todo, 7, Drop::end, 0, 5, true},
        MoveCase{"AboveFirst", {3, 6}, TaskColumn::todo, 7, Drop::aboveOther, 0, 2, true},
        MoveCase{"BetweenNeighbours", {1, 3}, TaskColumn::todo, 7, Drop::aboveOther, 1, 2, true},
        MoveCase{"UpWithinItsColumn", {1, 4}, TaskColumn::doing, 9, Drop::aboveOther, 0, 0, true},
        MoveCase{"AlreadyLast", {1, 4}, TaskColumn::doing, 5, Drop::end, 0, 5, false},
        MoveCase{"AboveItself", {1, 4}, TaskColumn::doing, 2, Drop::aboveItself, 0, 2, false},
        MoveCase{"AboveTaskOfAnotherColumnAppends", {1, 4}, TaskColumn::todo, 7, Drop::aboveTaskOfReview, 0, 5, true}),
    CaseName());

// The refusal depends on the missing project alone, as the target column differs from the task's
// own and would otherwise count as a move.
TEST_F(BenchActionsTest, MoveTaskWithoutProjectChangesNothing)
{
    ProjectTask* task = addTask(TaskColumn::todo, 3);
    task->setProject(nullptr);
    EXPECT_FALSE(BenchActions::moveTask(*task, TaskColumn::doing));
    EXPECT_EQ(task->column(), TaskColumn::todo);
}

// ---- Renumbering when there is no room left ---------------------------------

struct CrowdedCase {
    // The name, like the rest of the case, is shared by two tests: the same values are tried as a
    // column's sort indexes and as a day's plan indexes.
    const char* name;
    std::vector<double> values; // the list the entry is placed into, ascending
    Drop drop;                  // end, top or aboveOther
    int anchor;
    // Equal to values when there was room; otherwise 1, 2, 3 and so on in the list's existing
    // order, without counting the entry being placed.
    std::vector<double> after; // the list's values afterwards
    // The value of the placed entry, worked out from the renumbered neighbours if a renumbering
    // took place.
    double placed;

    friend void PrintTo(const CrowdedCase& c, std::ostream* os) { *os << c.name; }
};

class Crowded : public BenchActionsTest, public testing::WithParamInterface<CrowdedCase> {};

// Equal neighbours would leave the order undecided, so a new value that rounds onto a neighbour
// forces a renumbering. In every other case the list must stay untouched.
TEST_P(Crowded, ColumnIsRenumberedInItsOrderOnlyWhenTheNewValueWouldMeetANeighbour)
{
    const CrowdedCase& c = GetParam();
    QList<ProjectTask*> others;
    for (double value : c.values)
        others.append(addTask(TaskColumn::doing, value));
    ProjectTask* task = addTask(TaskColumn::todo, 1);

    EXPECT_TRUE(BenchActions::moveTask(*task, TaskColumn::doing, placementFor(c.drop, others, c.anchor)));

    EXPECT_EQ(sortIndexes(others), c.after);
    EXPECT_EQ(task->sortIndex(), c.placed);
}

// Same rule as for columns, but the neighbours are the tasks handed to planTask as the day's list,
// and the values live in their plans.
TEST_P(Crowded, DayIsRenumberedInItsOrderOnlyWhenTheNewValueWouldMeetANeighbour)
{
    const CrowdedCase& c = GetParam();
    const QDateTime day = march(11);
    QList<ProjectTask*> others;
    for (double value : c.values) {
        // All tasks get the same column value on purpose: the outcome can then come only from the
        // day's own indexes.
        others.append(addTask(TaskColumn::todo, 1));
        plan(others.last(), day, value);
    }
    ProjectTask* task = addTask(TaskColumn::todo, 1);

    // Leaving::nothing() keeps any other plans of the task, so this call only adds a plan on the
    // target day.
    EXPECT_TRUE(BenchActions::planTask(*task, day, placementFor(c.drop, others, c.anchor), others,
                                       BenchActions::Leaving::nothing(), *context, calendar));

    EXPECT_EQ(dayIndexes(others, day, calendar), c.after);
    EXPECT_EQ(task->plannedDay(day, calendar)->index(), c.placed);
}

// From 2^53 upwards neighbouring doubles are 2 apart, so adding 1 to this value rounds back to the
// value itself; subtracting 1 from its negative does the same.
const double twoTo53 = std::ldexp(1.0, 53);

// In HalvingRanOut no double lies between 1 and the next one, so the list becomes {1, 2, 3} and
// the entry lands between 1 and 2 at 1.5. EndBeyondPrecision renumbers to {1, 2} and then appends
// at 3, while TopBeyondPrecision renumbers to {1, 2} and goes above at 0.
// RoomBetweenCloseNeighbours still has a midpoint, (1 + 1.5) / 2 = 1.25, so its list stays as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Lists, Crowded,
    testing::Values(CrowdedCase{"HalvingRanOut", {1, std::nextafter(1.0, 2.0), 5}, Drop::aboveOther, 1, {1, 2, 3}, 1.5},
                    CrowdedCase{"NeighboursShareAValue", {3, 3}, Drop::aboveOther, 1, {1, 2}, 1.5},
                    CrowdedCase{"EndBeyondPrecision", {1, twoTo53}, Drop::end, 0, {1, 2}, 3},
                    CrowdedCase{"TopBeyondPrecision", {-twoTo53, 0}, Drop::top, 0, {1, 2}, 0},
                    // Room is left above a shared value, so nothing else moves.
                    CrowdedCase{"SharedValueAboveFirst", {3, 3}, Drop::aboveOther, 0, {3, 3}, 2},
                    CrowdedCase{"RoomBetweenCloseNeighbours", {1, 1.5, 5}, Drop::aboveOther, 1, {1, 1.5, 5}, 1.25}),
    CaseName());

// Dropping task after task directly above the same one halves the gap every
// time; the column must stay in the order of the drops all the same.
TEST_F(BenchActionsTest, RepeatedDropsAboveOneTaskKeepTheirOrderPastThePrecisionOfTheGap)
{
    // With values 1 and 2 the drops land at 1.5, 1.75, 1.875 and so on. The 52nd is 2 - 2^-52, the
    // last double below 2; the next midpoint rounds to 2 itself and needs a renumbering.
    ProjectTask* first = addTask(TaskColumn::doing, 1);
    ProjectTask* last = addTask(TaskColumn::doing, 2);
    QList<ProjectTask*> expected{first};
    int renumberings = 0;
    // 200 drops are well past the 52 that fit in the first gap, so at least one renumbering is
    // certain to be needed.
    for (int i = 0; i < 200; ++i) {
        const std::vector<double> before = sortIndexes(column(TaskColumn::doing));
        ProjectTask* task = addTask(TaskColumn::todo, 1);
        ASSERT_TRUE(BenchActions::moveTask(*task, TaskColumn::doing, TaskPlacement::before(*last)));
        expected.append(task);

        QList<ProjectTask*> others = column(TaskColumn::doing);
        // The new task is left out so that both lists cover the same tasks and can be compared
        // value by value.
        others.removeOne(task);
        const std::vector<double> after = sortIndexes(others);
        if (after != before) {
            // The only other change allowed: the whole column renumbered in order.
            std::vector<double> renumbered(after.size());
            std::iota(renumbered.begin(), renumbered.end(), 1.0);
            // The renumbering must happen before the new task gets its value: the others read 1,
            // 2, 3 without a gap where it was dropped.
            ASSERT_EQ(after, renumbered) << "drop " << i;
            ++renumberings;
        }
    }
    // Each drop goes directly above this task and so below all earlier ones, which makes the
    // expected order first, the drops in turn, then last.
    expected.append(last);
    EXPECT_EQ(column(TaskColumn::doing), expected);
    const std::vector<double> values = sortIndexes(expected);
    // Looks for a value not smaller than its successor. Finding none proves the values strictly
    // ascending, so the order does not hang on how ties are broken.
    EXPECT_TRUE(std::ranges::adjacent_find(values, std::greater_equal<>()) == values.end());
    EXPECT_GE(renumberings, 1);
    // A renumbering restores a gap of 1, which takes dozens of halvings to use up. A count above
    // this bound would mean the column is being rewritten far too often.
    EXPECT_LE(renumberings, 10);
}

// ---- Done, review and other projects ----------------------------------------

TEST_F(BenchActionsTest, ToggleDoneSendsDoneTasksToTodoAndOthersToDone)
{
    addTask(TaskColumn::todo, 4);
    addTask(TaskColumn::done, 6);
    ProjectTask* finished = addTask(TaskColumn::done, 2);
    ProjectTask* started = addTask(TaskColumn::doing, 1);

    EXPECT_TRUE(BenchActions::toggleDone(*finished));
    EXPECT_EQ(finished->column(), TaskColumn::todo);
    EXPECT_EQ(finished->sortIndex(), 5);

    EXPECT_TRUE(BenchActions::toggleDone(*started));
    EXPECT_EQ(started->column(), TaskColumn::done);
    EXPECT_EQ(started->sortIndex(), 7);
}

// A task qualifies only if its branch name matches and it is neither done nor already in review;
// the tasks without a branch and on another branch check that nothing else is picked up.
TEST_F(BenchActionsTest, SendToReviewMovesTheFirstUnfinishedTaskOfTheBranch)
{
    const QString branch = u"feat/kiln-temp"_s;
    ProjectTask* done = addTask(TaskColumn::done, 1);
    done->setBranchName(branch);
    ProjectTask* unbranched = addTask(TaskColumn::doing, 1);
    ProjectTask* other = addTask(TaskColumn::doing, 2);
    other->setBranchName(u"feat/other"_s);
    addTask(TaskColumn::review, 3);
    settle();

    // The settle() above makes the following check meaningful: a refused call must not leave even
    // a pending write.
    EXPECT_FALSE(BenchActions::sendToReview(branch, *project)) << "the branch's only task is done";
    EXPECT_FALSE(context->hasChanges());

    ProjectTask* working = addTask(TaskColumn::doing, 5);
    working->setBranchName(branch);
    EXPECT_TRUE(BenchActions::sendToReview(branch, *project));
    EXPECT_EQ(working->column(), TaskColumn::review);
    EXPECT_EQ(working->sortIndex(), 4);
    EXPECT_EQ(unbranched->column(), TaskColumn::doing);
    EXPECT_EQ(other->column(), TaskColumn::doing);

    EXPECT_FALSE(BenchActions::sendToReview(branch, *project)) << "already in review";
}

// With no column given the task's own column is meant, so moving to the project it is already in
// must not push it to the end and change its 3.
TEST_F(BenchActionsTest, MoveToOwnProjectWithoutColumnWritesNothing)
{
    ProjectTask* task = addTask(TaskColumn::doing, 3);
    settle();
    BenchActions::moveToProject(*task, *project);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(task->sortIndex(), 3);
}

TEST_F(BenchActionsTest, MoveToAnotherProjectLandsAtTheEndOfTheSameColumn)
{
    Project* target = addProject(u"Glaze"_s, Stage::idea);
    addTask(TaskColumn::doing, 8, target);
    addTask(TaskColumn::todo, 20, target);
    ProjectTask* stays = addTask(TaskColumn::doing, 1);
    ProjectTask* task = addTask(TaskColumn::doing, 2);

    BenchActions::moveToProject(*task, *target);

    EXPECT_EQ(task->project(), target);
    EXPECT_EQ(task->column(), TaskColumn::doing);
    EXPECT_EQ(task->sortIndex(), 9);
    EXPECT_EQ(project->tasks(), QList<ProjectTask*>{stays});
    // The task lists of both projects must follow the move, with the task gone from the old one
    // and present exactly once in the new one.
    EXPECT_EQ(target->tasks().count(task), 1);
    EXPECT_EQ(target->tasks().last(), task);

    // An explicit column overrides the task's own; Review is empty in this project, so the value
    // is 1.
    BenchActions::moveToProject(*task, *project, TaskColumn::review);
    EXPECT_EQ(task->project(), project);
    EXPECT_EQ(task->column(), TaskColumn::review);
    EXPECT_EQ(task->sortIndex(), 1);
}

// The project passed in still supplies the column to append to, hence 4 + 1 = 5, but the task is
// not attached to it.
TEST_F(BenchActionsTest, TaskWithoutProjectKeepsNoneWhenMoved)
{
    addTask(TaskColumn::review, 4);
    ProjectTask* task = addTask(TaskColumn::todo, 9);
    task->setProject(nullptr);

    BenchActions::moveToProject(*task, *project, TaskColumn::review);

    EXPECT_EQ(task->project(), nullptr);
    EXPECT_EQ(task->column(), TaskColumn::review);
    EXPECT_EQ(task->sortIndex(), 5);
}

// ---- The week plan -----------------------------------------------------------

TEST_F(BenchActionsTest, PlanningOnTheSameDayAtTheSameValueWritesNothing)
{
    ProjectTask* task = addTask(TaskColumn::todo, 1);
    plan(task, march(9), 1);
    settle();

    // Late in the evening, still 9 March in Berlin though not in UTC.
    const QDateTime evening = march(9, 23);
    // The list contains the task itself, which must be ignored: the end of an otherwise empty day
    // is 1, the value the plan already has.
    EXPECT_FALSE(BenchActions::planTask(*task, evening, TaskPlacement::end(), {task}, BenchActions::Leaving::nothing(),
                                        *context, calendar));
    EXPECT_FALSE(context->hasChanges());
}

// The day being left is also the target day, given at another hour. Days must be compared by date,
// or the plan just placed would be removed again.
TEST_F(BenchActionsTest, PlanningWithinTheDayItCameFromOnlyReordersIt)
{
    ProjectTask* first = addTask(TaskColumn::todo, 1);
    ProjectTask* task = addTask(TaskColumn::todo, 2);
    plan(first, march(9), 1);
    plan(task, march(9), 2);
    plan(task, march(11), 1);
    settle();

    EXPECT_TRUE(BenchActions::planTask(*task, march(9), TaskPlacement::before(*first), {first, task},
                                       BenchActions::Leaving::day(march(9, 8)), *context, calendar));

    // Above the first value, 1 - 1 = 0. The plan on the 11th is untouched, so two live plans
    // remain.
    EXPECT_EQ(task->plannedDay(march(9), calendar)->index(), 0);
    EXPECT_EQ(task->livePlannedDays().size(), 2);
    EXPECT_EQ(first->plannedDay(march(9), calendar)->index(), 1);
    EXPECT_EQ(BenchActions::tasksPlanned(march(9), *context, calendar), (QList<ProjectTask*>{task, first}));
}

// Leaving one day drops the plan on the 9th and keeps the one on the 11th. The new plan follows
// Friday's 4 with 5, and the days read back as midnights although noon was passed in.
TEST_F(BenchActionsTest, PlanningAwayFromADayRemovesOnlyThatDaysPlan)
{
    ProjectTask* task = addTask(TaskColumn::todo, 1);
    plan(task, march(9), 1);
    plan(task, march(11), 1);
    ProjectTask* friday = addTask(TaskColumn::todo, 2);
    plan(friday, march(13), 4);

    EXPECT_TRUE(BenchActions::planTask(*task, march(13), TaskPlacement::end(), {friday},
                                       BenchActions::Leaving::day(march(9)), *context, calendar));

    EXPECT_EQ(task->plannedDaysByDate(), (QList<QDateTime>{march(11, 0), march(13, 0)}));
    EXPECT_EQ(task->plannedDay(march(13), calendar)->index(), 5);
}

// The target list is empty, so the top is 0. All plans on days other than the target go, whichever
// day the task was taken from.
TEST_F(BenchActionsTest, PlanningWithEveryOtherDayLeavesOnlyTheTargetDay)
{
    ProjectTask* task = addTask(TaskColumn::todo, 1);
    PlannedDay* monday = plan(task, march(9), 1);
    plan(task, march(11), 1);

    EXPECT_TRUE(BenchActions::planTask(*task, march(13), TaskPlacement::top(), {},
                                       BenchActions::Leaving::everyOtherDay(), *context, calendar));

    EXPECT_TRUE(monday->isDeleted());
    EXPECT_EQ(task->plannedDaysByDate(), QList<QDateTime>{march(13, 0)});
    EXPECT_EQ(task->plannedDay(march(13), calendar)->index(), 0);
    EXPECT_EQ(task->plannedFor(), std::nullopt);
}

// The target is a different day and every other day is to be left, yet a drop above the task
// itself must stop before anything is removed or added.
TEST_F(BenchActionsTest, PlanningAboveItselfChangesNothing)
{
    ProjectTask* task = addTask(TaskColumn::todo, 1);
    plan(task, march(9), 3);
    settle();
    EXPECT_FALSE(BenchActions::planTask(*task, march(10), TaskPlacement::before(*task), {task},
                                        BenchActions::Leaving::everyOtherDay(), *context, calendar));
    EXPECT_FALSE(context->hasChanges());
}

// Five plans fall on the 10th, but only two count: a deleted task, a deleted plan and a plan
// without a task are left out. A done task stays in, and -1 sorts before 9.
TEST_F(BenchActionsTest, TasksPlannedListsTheLiveTasksOfThatDayInDayOrder)
{
    ProjectTask* late = addTask(TaskColumn::todo, 1);
    ProjectTask* early = addTask(TaskColumn::done, 2);
    ProjectTask* gone = addTask(TaskColumn::todo, 3);
    ProjectTask* otherDay = addTask(TaskColumn::todo, 4);
    ProjectTask* unplanned = addTask(TaskColumn::todo, 5);
    plan(late, march(10, 0), 9);
    plan(early, march(10, 0), -1);
    plan(gone, march(10, 0), 2);
    plan(otherDay, march(11, 0), 1);
    context->remove(plan(unplanned, march(10, 0), 3));
    plan(nullptr, march(10, 0), 4);
    context->remove(gone);

    EXPECT_EQ(BenchActions::tasksPlanned(march(10, 18), *context, calendar), (QList<ProjectTask*>{early, late}));
}

// 29 March 2026 is 23 hours long in Berlin. The store narrows the plans to the
// day's stored range, so saved plans sit on both of its edges and unsaved edits
// move plans across them.
TEST_F(BenchActionsTest, TasksPlannedOnAShortDayTakeItsEdgesAndUnsavedMoves)
{
    // setDay puts the plan at the exact moment given, so that plans can sit at the last minute of
    // a day as well as at midnight.
    const auto at = [this](ProjectTask* task, const QDateTime& moment, double index) {
        PlannedDay* made = plan(task, moment, index);
        made->setDay(moment);
        return made;
    };
    ProjectTask* first = addTask(TaskColumn::todo, 1);
    ProjectTask* last = addTask(TaskColumn::todo, 2);
    ProjectTask* movedIn = addTask(TaskColumn::todo, 3);
    ProjectTask* movedOut = addTask(TaskColumn::todo, 4);
    ProjectTask* dropped = addTask(TaskColumn::todo, 5);
    ProjectTask* before = addTask(TaskColumn::todo, 6);
    ProjectTask* after = addTask(TaskColumn::todo, 7);
    at(first, march(29, 0), 1);
    at(last, localTime(berlinZone, 2026, 3, 29, 23, 59), 2);
    PlannedDay* comingIn = at(movedIn, march(27, 0), 3);
    PlannedDay* goingOut = at(movedOut, march(29, 0), 4);
    PlannedDay* removed = at(dropped, march(29, 12), 5);
    // These two lie just outside the day. Midnight plus 24 hours would reach 01:00 on the 30th
    // here and wrongly take in the second one.
    at(before, localTime(berlinZone, 2026, 3, 28, 23, 59), 6);
    at(after, march(30, 0), 7);
    settle();
    // These edits stay unsaved: the stored days still say the 27th and the 29th, so a result taken
    // from the store alone would miss one task and list two too many.
    comingIn->setDay(march(29, 12));
    goingOut->setDay(march(31, 0));
    context->remove(removed);

    EXPECT_EQ(BenchActions::tasksPlanned(march(29, 18), *context, calendar),
              (QList<ProjectTask*>{first, last, movedIn}));
}

// ---- The project board -------------------------------------------------------

TEST_F(BenchActionsTest, ProjectsInStageAreLiveAndInBoardOrder)
{
    // No sortIndex: the board key is its creation in seconds since 2001, far past small values.
    Project* unsorted = addProject(u"Unsorted"_s, Stage::idea);
    Project* second = addProject(u"Second"_s, Stage::idea, 40);
    Project* first = addProject(u"First"_s, Stage::idea, 2);
    addProject(u"Elsewhere"_s, Stage::ongoing, 1);
    // Removed with a key between the two listed ones, so it would show up in the middle if deleted
    // projects were not filtered out.
    context->remove(addProject(u"Gone"_s, Stage::idea, 3));

    EXPECT_EQ(unsorted->boardKey(), ReferenceDate::seconds(march(1)));
    EXPECT_EQ(BenchActions::projectsInStage(Stage::idea, *context), (QList<Project*>{first, second, unsorted}));
}

// The project is also in the list passed for its stage; no new value, time or note may be written.
TEST_F(BenchActionsTest, SettingTheCurrentStageChangesNothing)
{
    settle();
    EXPECT_FALSE(BenchActions::setStage(*project, Stage::building, {project}, march(5)));
    EXPECT_FALSE(context->hasChanges());
}

// The completion time is the moment passed in, not the clock. Unlike other stage changes,
// finishing keeps the project's order value.
TEST_F(BenchActionsTest, FinishingStampsTheTimeAndEmptiesTheNote)
{
    project->setSortIndex(4);
    project->setClosingNote(u"old"_s);
    EXPECT_TRUE(BenchActions::setStage(*project, Stage::done, {}, march(5)));
    EXPECT_EQ(project->stage(), Stage::done);
    EXPECT_EQ(project->completedAt(), march(5));
    EXPECT_EQ(project->closingNote(), QString());
    EXPECT_EQ(project->sortIndex(), 4);
}

// The last place is judged by board key, so a project without a sortIndex counts with its creation
// seconds. The result is that key plus 1, not 3 + 1, and the unsorted project is not given a value
// of its own.
TEST_F(BenchActionsTest, ReopeningPutsTheProjectAfterTheLastOfItsNewStage)
{
    Project* small = addProject(u"Small"_s, Stage::ongoing, 3);
    Project* unsorted = addProject(u"Unsorted"_s, Stage::ongoing);
    project->finish(march(2), u"shipped"_s);
    project->setSortIndex(1);

    EXPECT_TRUE(BenchActions::setStage(*project, Stage::ongoing, {small, unsorted}, march(5)));
    EXPECT_EQ(project->stage(), Stage::ongoing);
    EXPECT_EQ(project->completedAt(), std::nullopt);
    EXPECT_EQ(project->closingNote(), QString());
    EXPECT_EQ(project->sortIndex(), unsorted->boardKey() + 1);
    EXPECT_EQ(small->sortIndex(), 3);
    EXPECT_EQ(unsorted->sortIndex(), std::nullopt);

    // The only listed project is the one being moved, so the stage counts as empty and numbering
    // starts at 1.
    EXPECT_TRUE(BenchActions::setStage(*project, Stage::planning, {project}, march(6)));
    EXPECT_EQ(project->sortIndex(), 1) << "the project itself does not count among the stage's projects";
}

// ---- Folding the backlog -----------------------------------------------------

TEST_F(BenchActionsTest, FoldBacklogAppendsBacklogTasksToTodoInTheirOrderAndSaves)
{
    addTask(TaskColumn::todo, 7);
    ProjectTask* third = addTask(TaskColumn::backlog, 30);
    ProjectTask* first = addTask(TaskColumn::backlog, -2);
    ProjectTask* second = addTask(TaskColumn::backlog, 5);
    ProjectTask* loose = addTask(TaskColumn::backlog, 1);
    loose->setProject(nullptr);

    EXPECT_EQ(BenchActions::foldBacklog(*context), 4);

    EXPECT_EQ(sortIndexes({first, second, third}), (std::vector<double>{8, 9, 10}));
    EXPECT_EQ(loose->column(), TaskColumn::todo);
    EXPECT_EQ(loose->sortIndex(), 1);
    // No settle() was called, so a clean context shows that the action itself saved.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(BenchActionsTest, FoldBacklogWithoutBacklogSavesNothing)
{
    addTask(TaskColumn::todo, 7);
    EXPECT_EQ(BenchActions::foldBacklog(*context), 0);
    // The fixture's project and the added task are still pending, which shows that no save ran
    // when there was nothing to fold.
    EXPECT_TRUE(context->hasChanges());
}

} // namespace
