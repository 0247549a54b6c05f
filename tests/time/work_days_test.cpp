/*
 * Checks how TimeKeeper cuts time into work days, weeks and months, which entries count in them,
 * and when entries may merge. The period cases call its static functions with a calendar of their
 * own; the rest store entries through the clock fixture and compare totals, lists and stored rows.
 * An entry belongs to the period in which it starts, and merging compares work days by the same
 * rule. A merge moves the runs into the earliest entry and deletes the others.
 */
#include "clock_fixture.h"

#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

// Work periods begin 5 elapsed hours after the calendar's midnight, so on a day
// whose clock changes between midnight and 05:00 the wall clock reads 06:00 or
// 04:00 at the start.
struct PeriodCase {
    std::string name;
    const char* zone;
    int firstWeekday;
    Calendar::Unit unit;
    QDateTime date;
    QDateTime start;
    QDateTime end;
};

class WorkPeriods : public testing::TestWithParam<PeriodCase> {};

// Elapsed time makes the boundaries shift with the clock: on 29 March midnight plus five hours
// reads 06:00 and the day lasts 23 hours, on 25 October it reads 04:00 and the day lasts 25. In
// São Paulo the five hours count from 01:00, the first instant of that day.
TEST_P(WorkPeriods, RunFromFiveToFiveInElapsedTime)
{
    const PeriodCase& c = GetParam();
    const Calendar calendar(QString::fromLatin1(c.zone), u"en_US"_s, c.firstWeekday);
    // The unit comes first here but the date first in workPeriod(); workDay() also gives an
    // optional, which is checked before it is read.
    const std::optional<DateInterval> period = TimeKeeper::workDay(c.unit, c.date, calendar);
    ASSERT_TRUE(period);
    EXPECT_EQ(period->start, c.start) << qPrintable(period->start.toString(Qt::ISODate));
    EXPECT_EQ(period->end, c.end) << qPrintable(period->end.toString(Qt::ISODate));
    EXPECT_EQ(TimeKeeper::workPeriod(c.date, c.unit, calendar), *period);
}

using zones::berlin;
using zones::newYork;
using zones::saoPaulo;
constexpr auto day = Calendar::Unit::days;
constexpr auto week = Calendar::Unit::weeks;
constexpr auto month = Calendar::Unit::months;
// The calendar counts weekdays from Sunday as 1, whereas Qt's own day numbers start with Monday as
// 1.
constexpr int monday = 2;
constexpr int sunday = 1;

INSTANTIATE_TEST_SUITE_P(
    WorkDays, WorkPeriods,
    testing::Values(
        PeriodCase{"FiveOClockBeginsTheDay", berlin, monday, day, localTime(berlin, 2026, 3, 5, 5, 0),
                   localTime(berlin, 2026, 3, 5, 5, 0), localTime(berlin, 2026, 3, 6, 5, 0)},
        PeriodCase{"HalfPastFourBelongsToTheDayBefore", berlin, monday, day, localTime(berlin, 2026, 3, 5, 4, 30),
                   localTime(berlin, 2026, 3, 4, 5, 0), localTime(berlin, 2026, 3, 5, 5, 0)},
        PeriodCase{"ClocksGoForwardAtTwo", berlin, monday, day, localTime(berlin, 2026, 3, 29, 12, 0),
                   localTime(berlin, 2026, 3, 29, 6, 0), localTime(berlin, 2026, 3, 30, 5, 0)},
        PeriodCase{"TheDayBeforeClocksGoForwardIsShort", berlin, monday, day, localTime(berlin, 2026, 3, 29, 5, 30),
                   localTime(berlin, 2026, 3, 28, 5, 0), localTime(berlin, 2026, 3, 29, 6, 0)},
        PeriodCase{"ClocksGoBackAtThree", berlin, monday, day, localTime(berlin, 2026, 10, 25, 12, 0),
                   localTime(berlin, 2026, 10, 25, 4, 0), localTime(berlin, 2026, 10, 26, 5, 0)},
        PeriodCase{"NewYorkSpringsForward", newYork, sunday, day, localTime(newYork, 2026, 3, 8, 8, 0),
                   localTime(newYork, 2026, 3, 8, 6, 0), localTime(newYork, 2026, 3, 9, 5, 0)},
        // 4 November 2018 had no midnight: the day began at 01:00.
        PeriodCase{"ADayWithoutMidnight", saoPaulo, sunday, day, localTime(saoPaulo, 2018, 11, 4, 12, 0),
                   localTime(saoPaulo, 2018, 11, 4, 6, 0), localTime(saoPaulo, 2018, 11, 5, 5, 0)},
        PeriodCase{"WeekBeginsMondayAtFive", berlin, monday, week, localTime(berlin, 2026, 3, 5, 11, 0),
                   localTime(berlin, 2026, 3, 2, 5, 0), localTime(berlin, 2026, 3, 9, 5, 0)},
        PeriodCase{"MondayBeforeFiveIsTheWeekBefore", berlin, monday, week, localTime(berlin, 2026, 3, 9, 4, 59),
                   localTime(berlin, 2026, 3, 2, 5, 0), localTime(berlin, 2026, 3, 9, 5, 0)},
        PeriodCase{"WeekAcrossTheChangeIsAnHourShort", berlin, monday, week, localTime(berlin, 2026, 3, 25, 12, 0),
                   localTime(berlin, 2026, 3, 23, 5, 0), localTime(berlin, 2026, 3, 30, 5, 0)},
        PeriodCase{"WeekBeginsOnSundayWhereTheCalendarSays", newYork, sunday, week,
                   localTime(newYork, 2026, 3, 5, 11, 0), localTime(newYork, 2026, 3, 1, 5, 0),
                   localTime(newYork, 2026, 3, 8, 6, 0)},
        PeriodCase{"MonthFromTheFirstAtFive", berlin, monday, month, localTime(berlin, 2026, 3, 31, 23, 0),
                   localTime(berlin, 2026, 3, 1, 5, 0), localTime(berlin, 2026, 4, 1, 5, 0)},
        PeriodCase{"TheFirstBeforeFiveIsTheMonthBefore", berlin, monday, month, localTime(berlin, 2026, 3, 1, 4, 0),
                   localTime(berlin, 2026, 2, 1, 5, 0), localTime(berlin, 2026, 3, 1, 5, 0)}),
    CaseName());

// In these tests berlin(...) is a helper inherited from ClockTest; inside the class it hides the
// zone name berlin that the namespace uses above.
class WorkDayTotalsTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);
    // Fixed when the fixture is built; it does not follow a test that changes the clock later.
    DateInterval today = TimeKeeper::workDay(Calendar::Unit::days, clock, calendar).value();
};

TEST_F(WorkDayTotalsTest, ARunPastMidnightCountsWholeInTheWorkDayItStarted)
{
    // Seven hours that cross the 05:00 boundary. The run is not split, so the hour after five
    // stays with 4 March and today gets just the second entry.
    addEntry(kiln, {{berlin(2026, 3, 4, 23, 0), berlin(2026, 3, 5, 6, 0)}});
    addEntry(kiln, {{berlin(2026, 3, 5, 9, 0), berlin(2026, 3, 5, 10, 0)}});
    const DateInterval yesterday = TimeKeeper::workDay(Calendar::Unit::days, berlin(2026, 3, 4, 12), calendar).value();

    EXPECT_DOUBLE_EQ(keeper->total(yesterday, kiln), 7 * 3600);
    EXPECT_DOUBLE_EQ(keeper->total(today, kiln), 3600);
}

// Periods run from their start up to their end, so neighbours share no instant:
// an entry that starts exactly at the boundary belongs to the period that
// begins there, one that starts a millisecond earlier to the one that ends there.
struct BoundaryCase {
    std::string name;
    Calendar::Unit unit;
};

// WorkDayTotalsTest already brings in testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class PeriodBoundary : public WorkDayTotalsTest, public testing::WithParamInterface<BoundaryCase> {};

TEST_P(PeriodBoundary, AnEntryCountsOnlyInThePeriodItStartsIn)
{
    const DateInterval period = TimeKeeper::workPeriod(clock, GetParam().unit, calendar);
    // The end is exclusive, so asking for the period that holds it gives the following one.
    const DateInterval next = TimeKeeper::workPeriod(period.end, GetParam().unit, calendar);
    ASSERT_EQ(next.start, period.end);
    TimeEntry* atTheBoundary = addEntry(kiln, {{period.end, period.end.addSecs(600)}});
    // Runs from 1 ms before the boundary to 59.999 s after it: 60 seconds, nearly all in the next
    // period, yet counted where the entry starts.
    TimeEntry* justBefore = addEntry(loom, {{period.end.addMSecs(-1), period.end.addMSecs(59'999)}});

    EXPECT_DOUBLE_EQ(keeper->total(period), 60);
    EXPECT_DOUBLE_EQ(keeper->total(next), 600);
    EXPECT_EQ(keeper->entries(period), QList<TimeEntry*>{justBefore});
    EXPECT_EQ(keeper->entries(next), QList<TimeEntry*>{atTheBoundary});
}

INSTANTIATE_TEST_SUITE_P(WorkDays, PeriodBoundary,
                         testing::Values(BoundaryCase{"Days", day}, BoundaryCase{"Weeks", week},
                                         BoundaryCase{"Months", month}),
                         CaseName());

// For a given project the total is 0 once that project is deleted. Without a project the total
// still includes its entries, so Loom's 300 seconds stay in 1800 + 300 = 2100. The entry without
// runs adds nothing to either.
TEST_F(WorkDayTotalsTest, ProjectTotalsLeaveOutEntriesOfDeletedProjectsAndRunlessEntries)
{
    addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-1800)}});
    addEntry(loom, {{clock.addSecs(-600), clock.addSecs(-300)}});
    addEntry(kiln, {});
    context->remove(loom);
    keeper->save();

    EXPECT_DOUBLE_EQ(keeper->total(today, kiln), 1800);
    EXPECT_DOUBLE_EQ(keeper->total(today, loom), 0);
    EXPECT_DOUBLE_EQ(keeper->total(today), 2100);
}

TEST_F(WorkDayTotalsTest, TodaysTotalGrowsWithEveryTick)
{
    addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-1800)}});
    keeper->start(*loom);
    advance(120);
    tick();

    EXPECT_DOUBLE_EQ(keeper->todayTotal(), 1800 + 120);
    EXPECT_DOUBLE_EQ(keeper->todayTotal(loom), 120);
}

TEST_F(WorkDayTotalsTest, TodaysTotalOnTheDayClocksGoBackStartsAtFourOnTheWallClock)
{
    clock = berlin(2026, 10, 25, 12, 0);
    // The run starts after 04:00, the first instant of this work day. Were the start taken as
    // 05:00 on the wall clock, the entry would fall into 24 October and today's total would be 0.
    addEntry(kiln, {{berlin(2026, 10, 25, 4, 30), berlin(2026, 10, 25, 5, 30)}});
    keeper->setNow(clock);
    EXPECT_DOUBLE_EQ(keeper->todayTotal(kiln), 3600);
}

// The merge checks, tried in this order: how many, which project, which day.
struct CombineCheck {
    std::string name;
    // One or two: the test adds at most one further entry, and the two flags matter only when it
    // does.
    int entryCount;
    bool secondOnLoom;
    bool secondYesterday;
    std::optional<QString> refusal;
};

class CombineChecks : public WorkDayTotalsTest, public testing::WithParamInterface<CombineCheck> {};

// The case that breaks both the project and the day rule expects the project's text, which pins
// the order of the checks.
TEST_P(CombineChecks, RefuseWithTheFirstRuleThatFails)
{
    const CombineCheck& c = GetParam();
    QList<TimeEntry*> entries{addEntry(kiln, {{berlin(2026, 3, 5, 8), berlin(2026, 3, 5, 9)}})};
    if (c.entryCount > 1) {
        // 04:59 on 5 March belongs to 4 March, another work day than the first entry's 08:00;
        // 04:59 on 6 March belongs to 5 March and matches it despite the new date.
        const QDateTime start = c.secondYesterday ? berlin(2026, 3, 5, 4, 59) : berlin(2026, 3, 6, 4, 59);
        entries.append(addEntry(c.secondOnLoom ? loom : kiln, {{start, start.addSecs(600)}}));
    }
    EXPECT_EQ(keeper->canCombine(entries), c.refusal);
    // combine() applies the rules itself: on a refusal it returns null and the entries stay
    // stored.
    if (c.refusal) {
        EXPECT_EQ(keeper->combine(entries), nullptr);
        EXPECT_EQ(storedEntries().size(), c.entryCount);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkDays, CombineChecks,
    testing::Values(CombineCheck{"OneEntry", 1, false, false, u"Select two or more entries."_s},
                    CombineCheck{"ProjectsBeforeDays", 2, true, true, u"Entries belong to different projects."_s},
                    CombineCheck{"DifferentWorkDays", 2, false, true, u"Entries are on different days."_s},
                    CombineCheck{"SameWorkDayAcrossMidnight", 2, false, false, std::nullopt}),
    CaseName());

TEST_F(WorkDayTotalsTest, EntriesWithAndWithoutAProjectDoNotMergeAndARunlessEntryIsOnAnotherDay)
{
    TimeEntry* onKiln = addEntry(kiln, {{clock.addSecs(-600), clock.addSecs(-300)}});
    TimeEntry* orphan = addEntry(nullptr, {{clock.addSecs(-600), clock.addSecs(-300)}});
    TimeEntry* runless = addEntry(kiln, {});
    EXPECT_EQ(keeper->canCombine({onKiln, orphan}), u"Entries belong to different projects."_s);
    // An entry without runs has no start to place in a work day, so the day rule refuses it.
    EXPECT_EQ(keeper->canCombine({onKiln, runless}), u"Entries are on different days."_s);
}

TEST_F(WorkDayTotalsTest, EntriesOfDeletedProjectsMergeAndTheSurvivorKeepsItsName)
{
    TimeEntry* first = addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-3000)}});
    TimeEntry* second = addEntry(loom, {{clock.addSecs(-600), clock.addSecs(-300)}});
    context->remove(kiln);
    context->remove(loom);
    keeper->save();

    // Once both projects are gone, entries that were on different ones may merge. The earlier
    // start decides the survivor, not the place in the list, and 600 + 300 seconds make 900.
    EXPECT_EQ(keeper->combine({second, first}), first);
    EXPECT_EQ(first->projectTitle(), u"Kiln"_s);
    EXPECT_DOUBLE_EQ(first->seconds(clock), 900);
    EXPECT_EQ(storedEntries(), QList<TimeEntry*>{first});
}

TEST_F(WorkDayTotalsTest, DistinctNotesKeepEachTextOnceInStartOrder)
{
    const QList<TimeEntry*> entries{
        addEntry(kiln, {{clock.addSecs(-100), clock.addSecs(-90)}}, u"X"_s),
        addEntry(kiln, {{clock.addSecs(-400), clock.addSecs(-390)}}, QString()),
        addEntry(kiln, {{clock.addSecs(-200), clock.addSecs(-190)}}, u"x"_s),
        addEntry(kiln, {{clock.addSecs(-300), clock.addSecs(-290)}}, u"X"_s),
        addEntry(kiln, {{clock.addSecs(-50), clock.addSecs(-40)}}, u"Caf\u00e9"_s),
        addEntry(kiln, {{clock.addSecs(-30), clock.addSecs(-20)}}, u"Cafe\u0301"_s),
        addEntry(kiln, {{clock.addSecs(-10), clock.addSecs(-5)}}, u" "_s),
    };
    // By start the notes run empty, X, x, X, the two spellings of Café, then a space. The empty
    // one is skipped, case counts, a single space is a note, and composed and decomposed é count
    // as the same text, kept in the form seen first.
    EXPECT_EQ(TimeKeeper::distinctNotes(entries), (QStringList{u"X"_s, u"x"_s, u"Caf\u00e9"_s, u" "_s}));

    TimeEntry* survivor = keeper->combine(entries);
    EXPECT_EQ(survivor, entries[1]) << "the earliest entry survives";
    // The survivor had no note of its own, so it takes the first distinct one.
    EXPECT_EQ(survivor->note(), u"X"_s);
    EXPECT_EQ(survivor->liveSessions().size(), 7);
    EXPECT_EQ(storedEntries().size(), 1);
    EXPECT_EQ(storedSessions().size(), 7) << "the runs moved, none was deleted";
}

TEST_F(WorkDayTotalsTest, AGivenNoteWinsEvenWhenEmpty)
{
    TimeEntry* first = addEntry(kiln, {{clock.addSecs(-600), clock.addSecs(-500)}}, u"glazing"_s);
    TimeEntry* second = addEntry(kiln, {{clock.addSecs(-300), clock.addSecs(-200)}}, u"firing"_s);
    // An empty text passed in counts as a choice, unlike leaving the argument out, when the merge
    // picks a note itself.
    keeper->combine({first, second}, QString());
    EXPECT_EQ(first->note(), QString());
}

TEST_F(WorkDayTotalsTest, MergingARunningEntryKeepsTheClockRunningOnTheSurvivor)
{
    TimeEntry* first = addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-3000)}});
    keeper->start(*kiln);
    TimeEntry* running = keeper->runningSession()->entry();
    advance(60);

    // The open run has to move to the earlier entry; if it went with the deleted one, the clock
    // would lose the run it counts.
    EXPECT_EQ(keeper->combine({running, first}), first);
    EXPECT_EQ(keeper->runningSession()->entry(), first);
    EXPECT_EQ(keeper->currentEntry(), first);
    EXPECT_TRUE(keeper->isTicking());
    EXPECT_TRUE(running->isDeleted());
}

TEST_F(WorkDayTotalsTest, AnEntryListedTwiceIsNotMergedIntoItself)
{
    TimeEntry* first = addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-3000)}});
    TimeEntry* second = addEntry(kiln, {{clock.addSecs(-600), clock.addSecs(-300)}});
    // The repeated entry is also the survivor: treated as a further source, it would be deleted as
    // merged. Its 600 seconds count once, beside the 300 of the second.
    EXPECT_EQ(keeper->combine({first, second, first}), first);
    EXPECT_FALSE(first->isDeleted());
    EXPECT_EQ(storedEntries(), QList<TimeEntry*>{first});
    EXPECT_DOUBLE_EQ(first->seconds(clock), 900);
}

} // namespace
