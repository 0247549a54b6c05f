/*
 * Checks the week plan against answers written out by hand. Each fixture test puts tasks and plans
 * into the store, reads the week through the fixture's kept cache, then compares titles in order:
 * the pool on one side, seven day columns on the other. Dates are offsets from Monday 9 March
 * 2026, so a negative offset lies in an earlier week. The footer text is checked on its own, from
 * bare counts.
 */
#include "week_fixture.h"

#include <QTimeZone>

namespace {

class WeekPlanTest : public WeekFixture {
protected:
    void SetUp() override
    {
        // This override replaces the inherited SetUp, so that one has to be called by hand, before
        // the first project is made.
        WeekFixture::SetUp();
        lathe = makeProject(QStringLiteral("Lathe"));
        anvil = makeProject(QStringLiteral("Anvil"));
    }

    // A null project means lathe, so a task without any project has to come from makeTask
    // directly.
    ProjectTask* task(const QString& title, TaskColumn column = TaskColumn::todo, Project* project = nullptr)
    {
        return makeTask(project ? project : lathe, title, column);
    }

    // The names matter to the expected orders: Anvil sorts before Lathe, although it is made
    // second.
    Project* lathe = nullptr;
    Project* anvil = nullptr;
};

TEST_F(WeekPlanTest, ThePoolHoldsUnplannedOpenTasksOfOpenProjectsInPoolOrder)
{
    ProjectTask* leftOver = task(QStringLiteral("left over"));
    // Wednesday 4 March is this task's only plan, so it counts as left over and leads the pool,
    // ahead of even the doing column.
    plan(leftOver, day(-5), 1);
    task(QStringLiteral("review"), TaskColumn::review);
    task(QStringLiteral("Task 10"));
    task(QStringLiteral("Task 2"));
    task(QStringLiteral("backlog"), TaskColumn::backlog, anvil);
    task(QStringLiteral("doing"), TaskColumn::doing);
    ProjectTask* dueSoon = task(QStringLiteral("due this week"));
    dueSoon->setDue(day(6));
    ProjectTask* dueLater = task(QStringLiteral("Task 1 due later"));
    // Monday 16 March is already the next week, so the date is ignored and the task sorts by name.
    dueLater->setDue(day(7));
    ProjectTask* overdue = task(QStringLiteral("overdue"));
    overdue->setDue(day(-20));
    task(QStringLiteral("done"), TaskColumn::done);
    makeTask(nullptr, QStringLiteral("no project"), TaskColumn::todo);
    task(QStringLiteral("finished project"), TaskColumn::todo, makeProject(QStringLiteral("Old"), Stage::done));
    plan(task(QStringLiteral("planned Wednesday")), day(2), 1);
    // The plan for Thursday keeps this task out of the pool, in spite of the older one.
    ProjectTask* both = task(QStringLiteral("last week and Thursday"));
    plan(both, day(-4), 1);
    plan(both, day(3), 1);

    const WeekPlan week = read();
    EXPECT_EQ(titles(week.poolTasks()), (QStringList{"left over", "doing", "overdue", "due this week", "backlog",
                                                     "Task 1 due later", "Task 2", "Task 10", "review"}));
    EXPECT_EQ(dayTitles(week), QStringLiteral(" /  / planned Wednesday / last week and Thursday /  /  / "));
    // The pool's nine tasks split into one left over and eight waiting; the two planned are those
    // in the day columns.
    EXPECT_EQ(week.counts(), (WeekPlan::Counts{.planned = 2, .waiting = 8, .left = 1}));
}

// Project names that differ only in letter case sort as one name, so their
// tasks go by title across both.
TEST_F(WeekPlanTest, ProjectsWhoseNamesDifferOnlyInCaseSortTheirTasksTogether)
{
    Project* upper = makeProject(QStringLiteral("Kiln"));
    Project* lower = makeProject(QStringLiteral("kiln"));
    // The titles alternate between the projects, so sorting one project wholly before the other
    // would give b, c, a, d or a, d, b, c.
    task(QStringLiteral("b"), TaskColumn::todo, upper);
    task(QStringLiteral("a"), TaskColumn::todo, lower);
    task(QStringLiteral("c"), TaskColumn::todo, upper);
    task(QStringLiteral("d"), TaskColumn::todo, lower);
    EXPECT_EQ(titles(read().poolTasks()), (QStringList{"a", "b", "c", "d"}));
}

TEST_F(WeekPlanTest, ATaskPlannedOnlyLastWeekIsLeftOverNowInItsColumnThenAndNowhereNextWeek)
{
    ProjectTask* leftOver = task(QStringLiteral("left over"));
    plan(leftOver, day(-3), 1);
    task(QStringLiteral("never planned"));

    const WeekPlan current = read();
    EXPECT_TRUE(current.isCurrentWeek());
    EXPECT_EQ(titles(current.poolTasks()), (QStringList{"left over", "never planned"}));

    // Seen from its own week the task is simply planned, on Friday 6 March, the fifth column. Only
    // the current week brings left over tasks back into the pool.
    const WeekPlan before = read({}, day(-7));
    EXPECT_FALSE(before.isCurrentWeek());
    EXPECT_EQ(titles(before.poolTasks()), QStringList{"never planned"});
    EXPECT_EQ(dayTitles(before), QStringLiteral(" /  /  /  / left over /  / "));

    const WeekPlan after = read({}, day(9));
    EXPECT_EQ(titles(after.poolTasks()), QStringList{"never planned"});
    EXPECT_EQ(dayTitles(after), QStringLiteral(" /  /  /  /  /  / "));
}

TEST_F(WeekPlanTest, DaysListEveryPlannedTaskByIndexThenProjectAndTitle)
{
    plan(task(QStringLiteral("second"), TaskColumn::todo, anvil), day(0), 2);
    // Done tasks and tasks without a project stay in their day's column, though the pool leaves
    // both out.
    plan(task(QStringLiteral("b"), TaskColumn::done), day(0), 1);
    plan(task(QStringLiteral("a"), TaskColumn::todo, anvil), day(0), 1);
    plan(makeTask(nullptr, QStringLiteral("loose"), TaskColumn::todo), day(0), 0.5);
    ProjectTask* twice = task(QStringLiteral("twice"));
    plan(twice, day(0), 3);
    plan(twice, day(2), 1);

    const WeekPlan week = read();
    EXPECT_EQ(titles(week.dayTasks(0)), (QStringList{"loose", "a", "b", "second", "twice"}));
    // Plans are counted per day, not per task: five on Monday and one on Wednesday, with "twice"
    // in both.
    EXPECT_EQ(week.counts().planned, 6);
}

TEST_F(WeekPlanTest, TheSearchNarrowsOnlyThePoolByTitleNoteOrProjectInAnyCase)
{
    task(QStringLiteral("Sharpen the chisel"));
    task(QStringLiteral("Oil"), TaskColumn::todo, anvil)->setNote(QStringLiteral("the HINGES too"));
    task(QStringLiteral("Weld"), TaskColumn::todo, anvil);
    // This title matches the SHARPEN search too, but a planned task is outside the pool and must
    // not turn up among the results.
    plan(task(QStringLiteral("Sharpen the plane")), day(1), 1);

    const struct {
        const char* search;
        QStringList shown;
    } rows[] = {
        {"", {"Oil", "Weld", "Sharpen the chisel"}},
        {" \tSHARPEN ", {"Sharpen the chisel"}},
        {"hinges", {"Oil"}},
        {"anv", {"Oil", "Weld"}},
        {"   ", {"Oil", "Weld", "Sharpen the chisel"}},
        {"nothing like it", {}},
    };
    for (const auto& row : rows) {
        const WeekPlan week = read(QString::fromUtf8(row.search));
        EXPECT_EQ(titles(week.shownPoolTasks()), row.shown) << row.search;
        // The search changes shownPoolTasks alone; the whole pool, the days and the counts stay
        // the same for every row.
        EXPECT_EQ(week.poolTasks().size(), 3) << row.search;
        EXPECT_EQ(titles(week.dayTasks(1)), QStringList{"Sharpen the plane"}) << row.search;
        EXPECT_EQ(week.counts(), (WeekPlan::Counts{.planned = 1, .waiting = 3, .left = 0})) << row.search;
    }
}

TEST(WeekPlanCounts, TheFooterTextNamesWhatIsPlannedWaitingAndLeftOver)
{
    // Counts are given as planned, waiting, left. With nothing planned the prompt replaces the
    // waiting count and the Ctrl+drag hint, so {0, 5, 0} reads like {0, 0, 0}, but tasks left over
    // are still named.
    const struct {
        WeekPlan::Counts counts;
        const char* text;
    } rows[] = {
        {{0, 0, 0}, "Nothing planned yet — drag from the left"},
        {{0, 5, 0}, "Nothing planned yet — drag from the left"},
        {{0, 0, 2}, "Nothing planned yet — drag from the left · 2 left over from before"},
        {{3, 4, 0}, "3 planned across the week · 4 waiting · Ctrl+drag to add a second day"},
        {{3, 4, 1}, "3 planned across the week · 4 waiting · 1 left over from before · Ctrl+drag to add a second day"},
        {{1, 1, 0}, "1 planned across the week · 1 waiting · Ctrl+drag to add a second day"},
        {{1200, 0, 0}, "1200 planned across the week · 0 waiting · Ctrl+drag to add a second day"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WeekPlan::countsText(row.counts), QString::fromUtf8(row.text));
}

// A week across a daylight-saving change keeps seven days on their own dates,
// and a plan on each of them lands in its own column.
TEST_F(WeekPlanTest, AWeekAcrossADaylightSavingChangeKeepsSevenDaysWithTheirPlans)
{
    const struct {
        const char* zone;
        QDate inside;
        QDate firstDay;
    } rows[] = {
        {zones::berlin, QDate(2026, 3, 25), QDate(2026, 3, 23)},   // clocks forward on Sunday 29 March
        {zones::berlin, QDate(2026, 10, 28), QDate(2026, 10, 26)}, // and back on Sunday 25 October
        {zones::saoPaulo, QDate(2018, 11, 6), QDate(2018, 11, 5)}, // 4 November 2018 had no midnight
        {zones::saoPaulo, QDate(2018, 11, 1), QDate(2018, 10, 29)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zone);
        // plan() and read() both use the fixture's calendar, so it has to be replaced before
        // either is called.
        calendar = Calendar(QString::fromLatin1(row.zone), QStringLiteral("en_US"), 2);
        const QTimeZone zone(row.zone);
        const QDateTime anchor(row.inside, QTime(12, 0), zone);
        const Week week(anchor, calendar);
        // Stops the test here on a wrong size, before the loop indexes seven days.
        ASSERT_EQ(week.days().size(), 7);
        QList<ProjectTask*> planned;
        for (int i = 0; i < 7; ++i) {
            // Compared as dates in the zone, because a day need not start at midnight: 4 November
            // 2018 began at 01:00 in São Paulo.
            EXPECT_EQ(week.days()[i].toTimeZone(zone).date(), row.firstDay.addDays(i)) << i;
            // Late in the evening, the plan still belongs to its day.
            ProjectTask* t = task(QStringLiteral("day %1").arg(i));
            // In São Paulo 23:30 is already the next date in UTC, so matching by UTC date would
            // put the plan one column late.
            plan(t, QDateTime(row.firstDay.addDays(i), QTime(23, 30), zone), 1);
            planned.append(t);
        }
        // From here on this local hides the fixture's plan(), so the plans have to be made above
        // it.
        const WeekPlan plan = read({}, anchor);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(titles(plan.dayTasks(i)), QStringList{QStringLiteral("day %1").arg(i)}) << i;
        // The same seven titles come back in the next row, so this row's tasks are taken out
        // first.
        for (ProjectTask* t : planned)
            context->remove(t);
    }
}

} // namespace
