/*
 * Checks how a project task makes its next repeat, reads its next kind, shows its meta line and
 * due text, and deals with planned days. Some tests use a bare task from makeTask; others insert
 * it into a bench context, which hands back a raw pointer that is used only while that context is
 * open. Day counts run from a fixed moment and a Berlin calendar that are passed in, so the
 * expected dates do not depend on the machine's clock or zone. The carrying test works on a store
 * in a temporary folder, closes it and opens it again, so that its last checks read what was
 * saved.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "platform/store/store_health.h"
#include "support/case_name.h"
#include "support/local_time.h"

#include <QTemporaryDir>

#include <vector>

namespace {

using namespace Qt::StringLiterals;

// Thursday, 5 March 2026 at 10:00 in Berlin is "today" for the tests below. Expected dates are
// written out against it, so moving it changes which cases count as late, today or ahead.
const QDateTime now = localTime(berlinZone, 2026, 3, 5, 10);

// The task belongs to no context until a caller inserts it; tests of plain attributes use it as it
// is. It gets no project, interval or planned day, so a test has to set those itself.
std::shared_ptr<ProjectTask> makeTask(TaskColumn column = TaskColumn::todo, Priority priority = Priority::medium,
                                      std::optional<QDateTime> due = std::nullopt)
{
    // The title, the creation moment and the sort index of 1.0 are the same for all tasks made
    // here, so a test that depends on one of them has to set it afterwards.
    return ModelObject::make<ProjectTask>(u"Glaze"_s, u"note"_s, column, priority, NextKind::doIt, due, now, 1.0);
}

// The next repeat of a finished task.

class NextRepeat : public testing::Test {
protected:
    // A task of the project, finished or not, with its interval and due date.
    ProjectTask* task(TaskColumn column, std::optional<int> every, std::optional<QDateTime> due = std::nullopt)
    {
        // The context hands back the pointer that the tests keep, and the project is set only
        // after the task is in the context.
        ProjectTask* made = context->insert(makeTask(column, Priority::medium, due));
        made->setProject(project);
        made->setRepeatsEvery(every);
        return made;
    }

    // Members are initialised in the order they are declared, and the project below is inserted
    // through this pointer, so the context has to stay above it.
    std::unique_ptr<ModelContext> context = openBench();
    Project* project = context->insert(
        ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::building, QString(), now, std::nullopt, QString()));
    const Calendar calendar{berlinZone, u"en_US"_s};
};

// The interval is added to the later of today and the due day, and the result is the start of a
// day, whatever hour the old due date had. Due on 23 February with 7 days, the count starts from 5
// March and gives 12 March; due on 8 March at 17:00, it starts from 8 March and gives 15 March at
// midnight. Seven times 24 hours from midnight on 25 March would end at 01:00 on 1 April, so the
// last case fails if hours are added instead of days.
TEST_F(NextRepeat, IsDueCountedFromTheLaterOfTodayAndTheDueDay)
{
    struct Case {
        const char* name;
        int every;
        std::optional<QDateTime> due;
        QDateTime nextDue;
    };
    const Case cases[] = {
        {"due ten days ago: a week from today", 7, localTime(berlinZone, 2026, 2, 23, 9),
         localTime(berlinZone, 2026, 3, 12)},
        {"due in three days: a week from the due day", 7, localTime(berlinZone, 2026, 3, 8, 17),
         localTime(berlinZone, 2026, 3, 15)},
        {"never due, every day: tomorrow", 1, std::nullopt, localTime(berlinZone, 2026, 3, 6)},
        // The clocks go forward on 29 March: the day is counted, not 24 hours.
        {"across the change to summer time", 7, localTime(berlinZone, 2026, 3, 25, 9),
         localTime(berlinZone, 2026, 4, 1)},
    };
    // The cases share one project, so the list grows by two tasks a round: the finished one and
    // its repeat. That is why the repeat is looked for at the end of the live tasks and not at a
    // fixed place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectTask* finished = task(TaskColumn::done, c.every, c.due);
        ProjectTask* next = finished->spawnNextRepeat(*context, now, calendar);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->due(), c.nextDue);
        EXPECT_EQ(next->column(), TaskColumn::todo);
        EXPECT_EQ(next->repeatsEvery(), c.every);
        EXPECT_EQ(next->project(), project);
        EXPECT_EQ(project->liveTasks().last(), next);
        // The interval moves to the new task. With none left on the finished one, asking it again
        // makes no second repeat, which is the "no interval" refusal of the next test.
        EXPECT_EQ(finished->repeatsEvery(), std::nullopt);
        EXPECT_EQ(finished->due(), c.due) << "the finished task keeps its due date";
    }
}

// A refusal is a null result that leaves the project as it was. Each task here lacks just one
// condition: being done, an interval above zero, or a project that still exists.
TEST_F(NextRepeat, IsNotMadeForAnUnfinishedUnrepeatingOrHomelessTask)
{
    ProjectTask* open = task(TaskColumn::doing, 7);
    ProjectTask* never = task(TaskColumn::done, std::nullopt);
    ProjectTask* zero = task(TaskColumn::done, 0);
    ProjectTask* backwards = task(TaskColumn::done, -3);
    ProjectTask* homeless = context->insert(makeTask(TaskColumn::done));
    homeless->setRepeatsEvery(7);
    Project* gone =
        context->insert(ModelObject::make<Project>(u"Gone"_s, nullptr, Stage::idea, QString(), now, std::nullopt,
                                                   QString()));
    ProjectTask* orphaned = context->insert(makeTask(TaskColumn::done));
    orphaned->setProject(gone);
    orphaned->setRepeatsEvery(7);
    // The project is saved before it is removed, and the removal is not saved. The orphaned task
    // is therefore asked while the deletion is still pending in the context.
    ASSERT_TRUE(saveBench(*context));
    context->remove(gone);

    const std::pair<const char*, ProjectTask*> refusals[] = {
        {"not done", open},       {"no interval", never},           {"an interval of 0", zero},
        {"a negative interval", backwards}, {"no project", homeless}, {"a deleted project", orphaned}};
    for (const auto& [why, refused] : refusals)
        EXPECT_EQ(refused->spawnNextRepeat(*context, now, calendar), nullptr) << why;
    // The four are open, never, zero and backwards. The homeless task has no project and the
    // orphaned one was put into the other project, so neither counts here.
    EXPECT_EQ(project->liveTasks().size(), 4) << "nothing was added to the project";
    EXPECT_EQ(open->repeatsEvery(), 7) << "an unfinished task keeps its interval";
}

// Next kind, meta line and due date.

struct TaskNextKindCase {
    const char* name;
    QString raw;
    NextKind kind;
};

class NextKindOfTask : public testing::TestWithParam<TaskNextKindCase> {};

// Reading never fails: a text that matches no stored word falls back to doIt. The raw text is set
// directly because setNextKind can only write known words.
TEST_P(NextKindOfTask, ReadsDoForTextThatNamesNoKind)
{
    const auto task = makeTask();
    task->setNextKindRaw(GetParam().raw);
    EXPECT_EQ(task->nextKind(), GetParam().kind);
}

// The stored word for doIt is "do", so the enumerator's own name, "Do" with a capital and the
// empty text all arrive at doIt by the fallback. The dated and upgrade cases show that known words
// do not. CaseName() supplies the test names, which GoogleTest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, NextKindOfTask,
                         testing::Values(TaskNextKindCase{"CaseName", u"doIt"_s, NextKind::doIt},
                                         TaskNextKindCase{"OtherLetterCase", u"Do"_s, NextKind::doIt},
                                         TaskNextKindCase{"Empty", QString(), NextKind::doIt},
                                         TaskNextKindCase{"Do", u"do"_s, NextKind::doIt},
                                         TaskNextKindCase{"Dated", u"dated"_s, NextKind::dated},
                                         TaskNextKindCase{"Upgrade", u"upgrade"_s, NextKind::upgrade}),
                         CaseName());

TEST(ProjectTaskModel, WritingAKindStoresItsRawText)
{
    const auto task = makeTask();
    EXPECT_EQ(task->nextKindRaw(), u"do"_s);
    task->setNextKind(NextKind::decide);
    EXPECT_EQ(task->nextKindRaw(), u"decide"_s);
}

TEST(ProjectTaskModel, InitLeavesEverythingElseAtDefaults)
{
    // The creation moment is passed in, but the update moment comes from the system clock. It can
    // only be checked to lie between a reading taken before the task is made and one taken after.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto task = ModelObject::make<ProjectTask>(u"Glaze"_s, u"note"_s, TaskColumn::review, Priority::low,
                                                     NextKind::blocked, now.addDays(2), now, 4.5);
    EXPECT_EQ(task->column(), TaskColumn::review);
    EXPECT_EQ(task->priority(), Priority::low);
    EXPECT_EQ(task->nextKindRaw(), u"blocked"_s);
    EXPECT_EQ(task->due(), now.addDays(2));
    EXPECT_EQ(task->createdAt(), now);
    EXPECT_DOUBLE_EQ(task->sortIndex(), 4.5);
    EXPECT_FALSE(task->isUnseen());
    EXPECT_DOUBLE_EQ(task->plannedIndex(), 0);
    EXPECT_EQ(task->repeatsEvery(), std::nullopt);
    EXPECT_EQ(task->plannedFor(), std::nullopt);
    EXPECT_EQ(task->project(), nullptr);
    EXPECT_GE(task->updatedAt(), before);
    EXPECT_LE(task->updatedAt(), QDateTime::currentDateTimeUtc());
    EXPECT_STREQ(ProjectTask::tableName, "tasks");
}

struct MetaCase {
    const char* name;
    TaskColumn column;
    Priority priority;
    bool hasDue;
    bool showsMeta;
};

class ShowsMeta : public testing::TestWithParam<MetaCase> {};

// Medium priority counts as nothing to show, so a medium task needs a due date while a low one
// does not. Being done overrides both: the first case has high priority and a due date and still
// shows nothing.
TEST_P(ShowsMeta, NeedsAnOpenTaskWithAPriorityOrADueDate)
{
    const MetaCase& c = GetParam();
    const auto task = makeTask(c.column, c.priority, c.hasDue ? std::optional(now) : std::nullopt);
    EXPECT_EQ(task->showsMeta(), c.showsMeta);
}

INSTANTIATE_TEST_SUITE_P(Tasks, ShowsMeta,
                         testing::Values(MetaCase{"DoneHighPriority", TaskColumn::done, Priority::high, true, false},
                                         MetaCase{"MediumWithoutDue", TaskColumn::todo, Priority::medium, false, false},
                                         MetaCase{"LowWithoutDue", TaskColumn::doing, Priority::low, false, true},
                                         MetaCase{"MediumWithDue", TaskColumn::review, Priority::medium, true, true}),
                         CaseName());

struct TaskDueCase {
    const char* name;
    std::optional<QDateTime> due;
    std::optional<DueDisplay> display;
};

class TaskDue : public testing::TestWithParam<TaskDueCase> {};

// Calendar days are compared, not elapsed hours. From 10:00 on 5 March, 23:59 the day before is
// only ten hours back and is still one day late, while midnight of the same day is "Today"
// although it has passed.
TEST_P(TaskDue, CountsCalendarDaysFromToday)
{
    const auto task = makeTask(TaskColumn::todo, Priority::medium, GetParam().due);
    EXPECT_EQ(task->dueDisplay(now, Calendar(berlinZone, "en_US")), GetParam().display);
}

// The count of days is shown up to four days ahead and dropped at five, where the urgency also
// goes from soon to normal. Changing that limit means changing the pair of 9 and 10 March
// together. A task with no due date yields no display at all, not an empty text.
INSTANTIATE_TEST_SUITE_P(Dates, TaskDue,
                         testing::Values(TaskDueCase{"LastMinuteOfYesterday", localTime(berlinZone, 2026, 3, 4, 23, 59),
                                                     DueDisplay{u"Mar 4 \u00B7 1d late"_s, DueUrgency::overdue}},
                                         TaskDueCase{"MidnightToday", localTime(berlinZone, 2026, 3, 5),
                                                     DueDisplay{u"Today"_s, DueUrgency::today}},
                                         TaskDueCase{"FourDaysAhead", localTime(berlinZone, 2026, 3, 9, 20),
                                                     DueDisplay{u"Mar 9 \u00B7 4d"_s, DueUrgency::soon}},
                                         TaskDueCase{"FiveDaysAhead", localTime(berlinZone, 2026, 3, 10),
                                                     DueDisplay{u"Mar 10"_s, DueUrgency::normal}},
                                         TaskDueCase{"NoDueDate", std::nullopt, std::nullopt}),
                         CaseName());

// Planned days.

class PlannedDays : public testing::Test {
protected:
    const Calendar calendar{berlinZone, "en_US"};
    std::unique_ptr<ModelContext> context = openBench();
    // This needs the context above it to be initialised first, as members are set up in the order
    // of declaration.
    ProjectTask* task = context->insert(makeTask());

    PlannedDay* plan(int day, int hour = 0, double index = 0)
    {
        auto planned = ModelObject::make<PlannedDay>(localTime(berlinZone, 2026, 3, day, hour), calendar, index);
        // Setting the task is what keeps the planned day alive: the local shared pointer ends with
        // this method, yet the tests go on using the raw pointer it returns. Nothing is inserted
        // by hand.
        planned->setTask(task);
        return planned.get();
    }
};

TEST_F(PlannedDays, InitKeepsTheStartOfTheDay)
{
    PlannedDay* day = plan(4, 15, 2.5);
    EXPECT_EQ(day->day(), localTime(berlinZone, 2026, 3, 4));
    EXPECT_DOUBLE_EQ(day->index(), 2.5);
    EXPECT_EQ(day->task(), task);
    EXPECT_STREQ(PlannedDay::tableName, "planned_days");
}

// Removed planned days vanish from the live list, the sorted dates and the lookup by day at once,
// without a save; only plannedDays() still holds them.
TEST_F(PlannedDays, DeletedPlannedDaysAreSeenByNone)
{
    PlannedDay* tenth = plan(10);
    PlannedDay* deleted = plan(4);
    PlannedDay* fourth = plan(4, 0, 1);
    PlannedDay* sameDay = plan(4, 0, 2);
    context->remove(deleted);

    // The live list keeps the order in which the days were planned here, with the 10th first. The
    // list of dates is sorted and keeps duplicates, so 4 March appears twice, for fourth and
    // sameDay.
    EXPECT_EQ(task->livePlannedDays(), (QList<PlannedDay*>{tenth, fourth, sameDay}));
    EXPECT_EQ(task->plannedDaysByDate(),
              (QList<QDateTime>{localTime(berlinZone, 2026, 3, 4), localTime(berlinZone, 2026, 3, 4),
                                localTime(berlinZone, 2026, 3, 10)}));
    // Any hour of the day finds the first live plan of that day in list order.
    EXPECT_EQ(task->plannedDay(localTime(berlinZone, 2026, 3, 4, 22), calendar), fourth);
    EXPECT_EQ(task->plannedDay(localTime(berlinZone, 2026, 3, 10, 9), calendar), tenth);
    EXPECT_EQ(task->plannedDay(localTime(berlinZone, 2026, 3, 5), calendar), nullptr);

    context->remove(fourth);
    context->remove(sameDay);
    EXPECT_EQ(task->plannedDay(localTime(berlinZone, 2026, 3, 4, 22), calendar), nullptr);
    EXPECT_EQ(task->plannedDays().size(), 4); // deleted ones stay until the save
}

struct LeftOverCase {
    const char* name;
    TaskColumn column;
    std::vector<int> days;         // planned days in March
    std::optional<int> deletedDay; // one more planned day, deleted in the context
    bool leftOver;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class LeftOver : public PlannedDays, public testing::WithParamInterface<LeftOverCase> {};

// A task is left over when it is not done, has at least one live planned day, and has none on or
// after the date, here the start of 9 March.
TEST_P(LeftOver, IsAnOpenTaskPlannedOnlyBeforeTheDate)
{
    const LeftOverCase& c = GetParam();
    task->setColumn(c.column);
    for (int day : c.days)
        plan(day);
    if (c.deletedDay)
        context->remove(plan(*c.deletedDay));
    EXPECT_EQ(task->isLeftOver(localTime(berlinZone, 2026, 3, 9)), c.leftOver);
}

// Days 2 and 8 are both before the 9th and give true; 2 and 9 give false, since the date itself is
// not "before". In {12, 2} the later day comes first, so looking at the last planned day alone
// would give the wrong answer. Deleted days count neither way: a lone deleted 2 gives false, and a
// deleted 12 does not hold back the live 2.
INSTANTIATE_TEST_SUITE_P(Plans, LeftOver,
                         testing::Values(LeftOverCase{"NoPlannedDays", TaskColumn::todo, {}, std::nullopt, false},
                                         LeftOverCase{"AllBefore", TaskColumn::todo, {2, 8}, std::nullopt, true},
                                         LeftOverCase{"DoneTask", TaskColumn::done, {2, 8}, std::nullopt, false},
                                         LeftOverCase{"OneAtTheDate", TaskColumn::doing, {2, 9}, std::nullopt, false},
                                         LeftOverCase{"OneAfter", TaskColumn::todo, {12, 2}, std::nullopt, false},
                                         LeftOverCase{"OnlyDeletedBefore", TaskColumn::todo, {}, 2, false},
                                         LeftOverCase{"DeletedAfterIgnored", TaskColumn::todo, {2}, 12, true}),
                         CaseName());

// Carrying the plans of older stores over.

TEST(CarryPlannedDays, GivesAPlannedDayToEveryTaskPlannedOnlyInItsOwnAttributes)
{
    const Calendar calendar(berlinZone, "en_US");
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    const QDateTime plannedFor = localTime(berlinZone, 2026, 3, 4, 15, 20);
    QUuid carriedID, plannedID, replannedID, unplannedID;
    {
        auto context = openBench(path);
        // Fills only the task's own attributes, the day and the index, and makes no PlannedDay.
        // That is the state from which carrying starts.
        const auto addTask = [&](std::optional<QDateTime> plannedFor, double plannedIndex) {
            ProjectTask* task = context->insert(makeTask());
            task->setPlannedFor(plannedFor);
            task->setPlannedIndex(plannedIndex);
            return task;
        };
        ProjectTask* carried = addTask(plannedFor, 2.5);
        // This task has the same own day as the carried one but also a live planned day on the
        // 10th, so it must be passed over and keep just the 10th.
        ProjectTask* planned = addTask(plannedFor, 1);
        ModelObject::make<PlannedDay>(localTime(berlinZone, 2026, 3, 10), calendar, 0)->setTask(planned);
        ProjectTask* replanned = addTask(localTime(berlinZone, 2026, 3, 6, 9), 7);
        // The shared pointer is kept because this planned day is removed further down, after the
        // save.
        auto stale = ModelObject::make<PlannedDay>(localTime(berlinZone, 2026, 3, 12), calendar, 0);
        stale->setTask(replanned);
        ProjectTask* unplanned = addTask(std::nullopt, 3);
        ASSERT_TRUE(saveBench(*context));
        // The ids are noted because the task pointers end with this context; the tasks are found
        // again by id in the reopened store.
        carriedID = carried->id();
        plannedID = planned->id();
        replannedID = replanned->id();
        unplannedID = unplanned->id();

        // Its only planned day is deleted but not saved: it counts as having none.
        context->remove(stale.get());
        // Two tasks are carried: the first, which never had a planned day, and the replanned one,
        // whose only planned day was just removed.
        EXPECT_EQ(PlannedDay::carryPlannedDays(*context, calendar), 2);
        EXPECT_FALSE(context->hasChanges()); // the step saved
        EXPECT_EQ(StoreHealth::shared().failure(), std::nullopt);
    }

    auto reopened = openBench(path);
    QHash<QUuid, ProjectTask*> tasks;
    const QList<ProjectTask*> fetched = reopened->fetch<ProjectTask>().value();
    for (ProjectTask* task : fetched)
        tasks.insert(task->id(), task);
    const auto days = [&](const QUuid& id) { return tasks.value(id)->plannedDaysByDate(); };

    ProjectTask* carried = tasks.value(carriedID);
    // The planned day takes the start of the day, so 15:20 becomes midnight, and the task's own
    // index. The task's own attributes stay as they were, with the time of day.
    ASSERT_EQ(carried->livePlannedDays().size(), 1);
    EXPECT_EQ(carried->livePlannedDays().first()->day(), localTime(berlinZone, 2026, 3, 4));
    EXPECT_DOUBLE_EQ(carried->livePlannedDays().first()->index(), 2.5);
    EXPECT_EQ(carried->plannedFor(), plannedFor);
    EXPECT_DOUBLE_EQ(carried->plannedIndex(), 2.5);

    EXPECT_EQ(days(plannedID), QList<QDateTime>{localTime(berlinZone, 2026, 3, 10)});
    EXPECT_EQ(days(replannedID), QList<QDateTime>{localTime(berlinZone, 2026, 3, 6)});
    EXPECT_DOUBLE_EQ(tasks.value(replannedID)->livePlannedDays().first()->index(), 7);
    EXPECT_TRUE(days(unplannedID).isEmpty());
    // One each for the carried, planned and replanned tasks. The stale day on the 12th is gone for
    // good, as its pending removal was written by the same save.
    EXPECT_EQ(reopened->count<PlannedDay>().value(), 3);
}

// When no task needs a planned day, the step returns 0 without saving. The unsaved title shows it:
// a save would have written the edit and left the context without changes.
TEST(CarryPlannedDays, WithNothingToCarrySavesNothing)
{
    auto context = openBench();
    ProjectTask* task = context->insert(makeTask());
    ASSERT_TRUE(saveBench(*context));

    task->setTitle(u"Edited, not yet saved"_s);
    EXPECT_EQ(PlannedDay::carryPlannedDays(*context, Calendar(berlinZone, "en_US")), 0);
    EXPECT_TRUE(context->hasChanges());
}

} // namespace
