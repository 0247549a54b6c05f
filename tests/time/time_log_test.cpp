/*
 * Checks which entries a time log shows, groups, totals, merges and deletes, and where its date
 * ranges begin and end. The range cases call logRangeInterval directly with a fixed now; the
 * TimeLog cases add entries through the clock fixture and read the result back from the log or
 * from storage. Ranges are relative to the keeper's now, so tests that depend on one set it first.
 * Selection, filter, range, note chooser and open sheet are state held by the log, so the order of
 * calls matters.
 */
#include "clock_fixture.h"

#include "support/case_name.h"
#include "time/time_log.h"

namespace {

using namespace Qt::StringLiterals;

// Gives the instant in UTC; QDateTime compares instants, so the form does not matter. 05:00 on 1
// March becomes 04:00 UTC, but 05:00 on 1 April, in summer time, 03:00 UTC.
QDateTime inBerlin(int year, int month, int day, int hour)
{
    return localTime(zones::berlin, year, month, day, hour).toUTC();
}

class TimeLogTest : public ClockTest {
protected:
    // The base fixture is built before these members, so its keeper exists when addProject runs
    // and when the log is given it. GoogleTest builds a new fixture for each test, so no selection
    // or filter carries over.
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);
    TimeLog log{*keeper};

    // Adds one closed run. The cast drops a fraction of a second, so pass whole seconds; a null
    // project makes an entry that belongs to none.
    TimeEntry* logged(Project* project, const QDateTime& start, double seconds, const QString& note = QString())
    {
        return addEntry(project, {{start, start.addSecs(qint64(seconds))}}, note);
    }

    // Moves the fixture's clock and the keeper's now together, since setting one directly leaves
    // the other behind.
    void at(const QDateTime& now)
    {
        clock = now;
        keeper->setNow(now);
    }
};

struct RangeCase {
    std::string name;
    QDateTime now;
    LogRange range;
    QDateTime start;
    QDateTime end;
};

class RangeInterval : public ClockTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeInterval, RunsFromFiveToFiveOfTheWorkPeriod)
{
    // The range follows the work day that now falls in: 03:00 on 1 April still belongs to 31
    // March, so this month is March and last month February. The week from 23 March lasts 167
    // hours, because both ends sit at 05:00 on the wall clock.
    const DateInterval interval = logRangeInterval(GetParam().range, GetParam().now, calendar);
    EXPECT_EQ(interval.start, GetParam().start);
    EXPECT_EQ(interval.end, GetParam().end);
}

// 1 April 2026 is a Wednesday; 2 March 2026 a Monday; Berlin moves to summer
// time on 29 March.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeInterval,
    testing::Values(RangeCase{"TodayBeforeFive", inBerlin(2026, 4, 1, 3), LogRange::today, inBerlin(2026, 3, 31, 5),
                              inBerlin(2026, 4, 1, 5)},
                    RangeCase{"ThisMonthBeforeFiveOnTheFirst", inBerlin(2026, 4, 1, 3), LogRange::thisMonth,
                              inBerlin(2026, 3, 1, 5), inBerlin(2026, 4, 1, 5)},
                    RangeCase{"LastMonthBeforeFiveOnTheFirst", inBerlin(2026, 4, 1, 3), LogRange::lastMonth,
                              inBerlin(2026, 2, 1, 5), inBerlin(2026, 3, 1, 5)},
                    RangeCase{"ThisWeekOnMondayBeforeFive", inBerlin(2026, 3, 9, 3), LogRange::thisWeek,
                              inBerlin(2026, 3, 2, 5), inBerlin(2026, 3, 9, 5)},
                    RangeCase{"LastWeek", inBerlin(2026, 3, 5, 11), LogRange::lastWeek, inBerlin(2026, 2, 23, 5),
                              inBerlin(2026, 3, 2, 5)},
                    RangeCase{"WeekOverTheClockChange", inBerlin(2026, 3, 27, 11), LogRange::thisWeek,
                              inBerlin(2026, 3, 23, 5), inBerlin(2026, 3, 30, 5)}),
    CaseName{});

TEST_F(TimeLogTest, ShowsTheRangesEntriesByWorkDayNewestFirst)
{
    // The log opens on this week, here Monday 2 March 05:00 up to 9 March 05:00.
    at(berlin(2026, 3, 5, 11));
    TimeEntry* tuesdayNight = logged(kiln, berlin(2026, 3, 3, 2, 30), 600);
    TimeEntry* mondayLate = logged(kiln, berlin(2026, 3, 2, 20), 1200);
    TimeEntry* mondayEarly = logged(loom, berlin(2026, 3, 2, 9), 1800);
    TimeEntry* thursday = logged(loom, berlin(2026, 3, 5, 8), 3600);
    logged(kiln, berlin(2026, 3, 2, 4, 59), 60); // the week before, by work days
    TimeEntry* nowhere = logged(nullptr, berlin(2026, 3, 4, 9), 60);

    const QList<TimeEntry*> shown = log.shownEntries();
    EXPECT_EQ(shown, (QList<TimeEntry*>{thursday, nowhere, tuesdayNight, mondayLate, mondayEarly}));
    const QList<TimeLog::Day> days = log.days(shown);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, berlin(2026, 3, 5, 5));
    EXPECT_EQ(days[1].day, berlin(2026, 3, 4, 5));
    EXPECT_EQ(days[2].day, berlin(2026, 3, 2, 5)) << "02:30 on Tuesday counts in Monday";
    EXPECT_EQ(days[2].entries, (QList<TimeEntry*>{tuesdayNight, mondayLate, mondayEarly}));
    EXPECT_DOUBLE_EQ(log.total(shown), 600 + 1200 + 1800 + 3600 + 60);

    log.setFilter(kiln->id());
    EXPECT_EQ(log.shownEntries(), (QList<TimeEntry*>{tuesdayNight, mondayLate}))
        << "another project's entries and those without a project leave";
    // The filter is set as an id, so the project's name comes from the list passed in; without a
    // filter an empty list will do.
    EXPECT_EQ(log.exportName(context->fetch<Project>().value()), u"Kiln \u2014 This week.csv"_s);
    log.setFilter(std::nullopt);
    log.setRange(LogRange::today);
    EXPECT_EQ(log.shownEntries(), QList<TimeEntry*>{thursday});
    EXPECT_EQ(log.exportName({}), u"Time \u2014 Today.csv"_s);
    log.setRange(LogRange::lastMonth);
    EXPECT_TRUE(log.shownEntries().isEmpty());
    EXPECT_EQ(log.emptyNote(), u"Nothing logged last month."_s);
}

// The expected order ignores case and reads digits as numbers: by plain character codes "anvil 10"
// would follow Loom, and without number reading it would precede "Anvil 2". Kiln has no entries
// and is left out, while the entry from 2025 counts although the shown range excludes it.
TEST_F(TimeLogTest, LoggedProjectsAreThoseWithEntriesInAnyRangeByName)
{
    Project* anvil = addProject(u"anvil 10"_s);
    Project* anvil2 = addProject(u"Anvil 2"_s);
    keeper->save();
    EXPECT_TRUE(log.loggedProjects(context->fetch<Project>().value()).isEmpty());
    logged(anvil, berlin(2025, 1, 1, 9), 60);
    logged(loom, berlin(2026, 3, 5, 9), 60);
    logged(anvil2, berlin(2026, 3, 5, 9), 60);
    EXPECT_EQ(log.loggedProjects(context->fetch<Project>().value()), (QList<Project*>{anvil2, anvil, loom}));
}

// The selection is kept apart from the shown list, and selectedEntries() returns the part of it
// found in the list it is given. Last week hides the entry without unticking it.
TEST_F(TimeLogTest, TheSelectionOutlivesTheRangeButCountsOnlyShownEntries)
{
    TimeEntry* thursday = logged(kiln, berlin(2026, 3, 5, 8), 600);
    keeper->setNow(clock);
    log.toggleSelection(*thursday);
    EXPECT_EQ(log.selectedEntries(log.shownEntries()), QList<TimeEntry*>{thursday});
    log.setRange(LogRange::lastWeek);
    EXPECT_TRUE(log.selectedEntries(log.shownEntries()).isEmpty());
    log.setRange(LogRange::thisWeek);
    EXPECT_EQ(log.selectedEntries(log.shownEntries()), QList<TimeEntry*>{thursday});
    log.toggleSelection(*thursday);
    log.toggleSelection(*thursday);
    EXPECT_TRUE(log.isSelected(*thursday)) << "two clicks leave the box as it was";
}

// With two or more distinct notes combine() asks, and the merge waits for chooseNote(). The blank
// note offers no choice and the second A adds none, so four entries give two choices.
TEST_F(TimeLogTest, CombiningDistinctNotesAsksWhichSurvives)
{
    keeper->setNow(clock);
    TimeEntry* a = logged(kiln, berlin(2026, 3, 5, 6), 600, u"A"_s);
    TimeEntry* blank = logged(kiln, berlin(2026, 3, 5, 7), 600);
    TimeEntry* b = logged(kiln, berlin(2026, 3, 5, 8), 600, u"B"_s);
    TimeEntry* again = logged(kiln, berlin(2026, 3, 5, 9), 600, u"A"_s);
    for (TimeEntry* entry : {a, blank, b, again})
        log.toggleSelection(*entry);

    log.combine();
    EXPECT_EQ(log.noteChoices(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(storedEntries().size(), 4) << "nothing merges before a note is chosen";
    log.closeChooser();
    EXPECT_TRUE(log.noteChoices().isEmpty());
    EXPECT_EQ(log.selection().size(), 4) << "Cancel keeps the selection";

    log.combine();
    log.chooseNote(u"B"_s);
    ASSERT_EQ(storedEntries().size(), 1);
    EXPECT_EQ(storedEntries().constFirst()->note(), u"B"_s);
    EXPECT_DOUBLE_EQ(storedEntries().constFirst()->seconds(clock), 2400);
    EXPECT_TRUE(log.selection().isEmpty());
    EXPECT_TRUE(log.noteChoices().isEmpty());
}

// A single distinct note leaves nothing to ask, so combine() merges in the same call, and the
// blank entry does not erase the note.
TEST_F(TimeLogTest, OneNoteMergesAtOnce)
{
    keeper->setNow(clock);
    TimeEntry* first = logged(kiln, berlin(2026, 3, 5, 6), 600, u"glaze"_s);
    TimeEntry* second = logged(kiln, berlin(2026, 3, 5, 7), 600);
    log.toggleSelection(*first);
    log.toggleSelection(*second);
    log.combine();
    EXPECT_TRUE(log.noteChoices().isEmpty());
    ASSERT_EQ(storedEntries().size(), 1);
    EXPECT_EQ(storedEntries().constFirst()->note(), u"glaze"_s);
    EXPECT_TRUE(log.selection().isEmpty());
}

TEST_F(TimeLogTest, AMergeThatTurnsRefusableWhileChoosingMergesNothing)
{
    keeper->setNow(clock);
    TimeEntry* first = logged(kiln, berlin(2026, 3, 5, 6), 600, u"A"_s);
    TimeEntry* second = logged(kiln, berlin(2026, 3, 5, 7), 600, u"B"_s);
    log.toggleSelection(*first);
    log.toggleSelection(*second);
    log.combine();
    ASSERT_EQ(log.noteChoices().size(), 2);
    // Elsewhere, the second entry moves to another project.
    second->assign(loom);
    keeper->save();
    // canCombine() returns the reason for a refusal, so a value here means the merge is no longer
    // allowed.
    EXPECT_TRUE(keeper->canCombine(log.selectedEntries(log.shownEntries())).has_value());

    // The choice was offered under the old state, so the rules have to be applied again now. On
    // refusal the chooser closes and the selection is dropped, but both entries stay.
    log.chooseNote(u"A"_s);
    EXPECT_EQ(storedEntries().size(), 2);
    EXPECT_TRUE(log.noteChoices().isEmpty());
    EXPECT_TRUE(log.selection().isEmpty());
}

TEST_F(TimeLogTest, DeletingTheRunningEntryStopsTheClock)
{
    TimeEntry* earlier = logged(kiln, berlin(2026, 3, 5, 6), 600);
    keeper->start(*loom);
    advance(60);
    keeper->setNow(clock);
    // Selects the entry of the open run as well as a stopped one; deleting it has to end the
    // ticking too.
    log.toggleSelection(*keeper->runningSession()->entry());
    log.toggleSelection(*earlier);
    log.deleteSelected();
    EXPECT_TRUE(storedEntries().isEmpty());
    EXPECT_FALSE(keeper->isTicking());
    EXPECT_TRUE(log.selection().isEmpty());
}

// sheet() is an optional holding either Add or Edit; std::get throws on the other kind, which
// fails the test. openEdit() replaces the open Add without a closeSheet() in between.
TEST_F(TimeLogTest, TheSheetOpensForAddingAtTheClocksNowAndForEditing)
{
    keeper->setNow(clock);
    log.openAdd();
    ASSERT_TRUE(log.sheet());
    EXPECT_EQ(std::get<TimeEntrySheet::Add>(*log.sheet()).defaultStart, clock);
    TimeEntry* entry = logged(kiln, berlin(2026, 3, 5, 6), 600);
    log.openEdit(*entry);
    EXPECT_EQ(std::get<TimeEntrySheet::Edit>(*log.sheet()).entry, entry);
    log.closeSheet();
    EXPECT_FALSE(log.sheet());
}

} // namespace
