/*
 * Checks what the keeper answers about entries and how it rewrites them: lists by interval, the
 * order of projects on offer, the current entry, snapshots, restore() and update(). An entry's
 * place in time comes from the start of its first run, and one without runs counts as starting in
 * the distant past. Answers must also follow edits that have not been saved, so several tests
 * change objects in the context and ask again. snapshot() and restore() work as a pair: the first
 * copies an entry's values, the second puts them back.
 */
#include "clock_fixture.h"

#include "support/case_name.h"

#include "model/distant_past.h"
#include "model/id_lookup.h"

namespace {

using namespace Qt::StringLiterals;

class TimeEntryQueriesTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);

    QList<QString> names(const QList<Project*>& projects)
    {
        QList<QString> out;
        for (const Project* project : projects)
            out.append(project->name());
        return out;
    }

    // Goes through snapshot(), so the runs come as plain start and end values ordered by start,
    // whatever order they were added in.
    QList<TimeKeeper::EntrySnapshot::Run> runsOf(const TimeEntry& entry) { return keeper->snapshot(entry).runs; }
};

TEST_F(TimeEntryQueriesTest, AnIntervalListsEntriesByTheStartOfTheirFirstRunLatestFirst)
{
    const DateInterval today = TimeKeeper::workDay(Calendar::Unit::days, clock, calendar).value();
    // Began yesterday evening and ran past midnight: yesterday's.
    addEntry(kiln, {{berlin(2026, 3, 4, 23, 0), berlin(2026, 3, 5, 1, 0)}});
    // The second run starts at 20:00 on 6 March, outside the day, but the entry is placed by its
    // first run at 08:00.
    TimeEntry* morning = addEntry(kiln, {{berlin(2026, 3, 5, 8, 0), berlin(2026, 3, 5, 9, 0)},
                                         {berlin(2026, 3, 4, 20, 0).addDays(2), std::nullopt}});
    TimeEntry* atTheStart = addEntry(loom, {{today.start, today.start.addSecs(600)}});
    addEntry(loom, {{today.end, today.end.addSecs(600)}}); // the next work day's
    TimeEntry* noon = addEntry(loom, {{berlin(2026, 3, 5, 12, 0), berlin(2026, 3, 5, 13, 0)}});
    addEntry(loom, {}); // no runs: starts in the distant past

    // The interval includes its start and excludes its end. Noon is listed although the clock
    // stands at 11:00: the present moment does not cut the list off.
    EXPECT_EQ(keeper->entries(today), (QList<TimeEntry*>{noon, morning, atTheStart}));
}

// The entries of an interval as every entry in memory tells them: each one's
// start judged, latest first, ties in store order.
QList<TimeEntry*> entriesFromMemory(const ModelContext& context, const DateInterval& interval)
{
    QList<TimeEntry*> kept = context.fetch<TimeEntry>().value_or(QList<TimeEntry*>{});
    kept.removeIf([&interval](const TimeEntry* entry) { return !interval.contains(entry->startedAt()); });
    // The sort has to be stable: two entries below start at the same moment, and a plain sort
    // could swap them and report a difference that is none.
    std::ranges::stable_sort(kept, std::greater{}, &TimeEntry::startedAt);
    return kept;
}

TEST_F(TimeEntryQueriesTest, IntervalsFromTheStoreAgreeWithEveryEntryJudgedInMemory)
{
    const DateInterval march = TimeKeeper::workMonth(clock, calendar);
    // Summer time begins in the night to Sunday 29 March.
    const DateInterval summerTimeWeek = TimeKeeper::workWeek(berlin(2026, 3, 27, 12), calendar);
    const DateInterval today = TimeKeeper::workDay(Calendar::Unit::days, clock, calendar).value();
    const DateInterval always{distantPast(), berlin(2100, 1, 1)};
    const auto hour = [](const QDateTime& start) { return Run{start, start.addSecs(3600)}; };

    // Ids are kept instead of pointers, because the relaunch further down drops the context these
    // entries belong to.
    const QUuid atMonthStart = addEntry(kiln, {hour(march.start)})->id();
    addEntry(kiln, {hour(march.end)});
    // Its first run is in February, so the March run does not bring it in.
    const QUuid earlierFirstRun = addEntry(loom, {hour(berlin(2026, 2, 27, 9)), hour(berlin(2026, 3, 10, 9))})->id();
    const QUuid atWeekStart = addEntry(loom, {hour(summerTimeWeek.start)})->id();
    // The clocks jump from 02:00 to 03:00 that night, so 01:30 and 03:30 are 00:30 and 01:30 in
    // UTC, one hour apart on either side of the change.
    addEntry(loom, {hour(berlin(2026, 3, 29, 1, 30))});
    addEntry(loom, {hour(berlin(2026, 3, 29, 3, 30))});
    addEntry(kiln, {hour(summerTimeWeek.end)});
    addEntry(kiln, {hour(berlin(2026, 3, 5, 8))});
    addEntry(loom, {hour(berlin(2026, 3, 5, 8))}); // the same start: store order
    addEntry(loom, {hour(berlin(2026, 3, 9, 9)), hour(berlin(2026, 3, 9, 14))}); // listed once
    const QUuid lent = addEntry(kiln, {hour(berlin(2026, 2, 20, 9)), hour(berlin(2026, 3, 12, 9))})->id();
    const QUuid borrower = addEntry(kiln, {hour(berlin(2026, 4, 20, 9))})->id();
    addEntry(loom, {}); // no runs: the distant past

    const auto expectAgreement = [&](const std::string& when) {
        for (const auto& [name, interval] : {std::pair{"march", march}, std::pair{"summer time week", summerTimeWeek},
                                             std::pair{"today", today}, std::pair{"always", always}}) {
            const QList<TimeEntry*> expected = entriesFromMemory(*context, interval);
            EXPECT_EQ(keeper->entries(interval), expected) << when << ", " << name;
        }
    };
    // A store just opened: nothing is in memory yet.
    const QUuid kilnID = kiln->id();
    crashAndRelaunch();
    // Asked before expectAgreement(), whose fetch of every entry would bring them all into memory.
    // Eight is every entry above whose first run lies in March; the two with a first run in
    // February, the one at march.end, the April one and the one without runs stay out.
    const QList<TimeEntry*> marchEntries = keeper->entries(march);
    EXPECT_EQ(marchEntries.size(), 8);
    EXPECT_EQ(marchEntries.constLast()->id(), atMonthStart);
    expectAgreement("saved");

    const auto entry = [&](const QUuid& id) { return fetchWithId<TimeEntry>(id, *context); };
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    // The edits pile up and none is saved in between, so from here on the store on disk and the
    // objects in memory disagree more with each step.
    const std::vector<Step> steps = {
        {"the first run of an entry moved into the month",
         [&] {
             for (TimeSession* run : entry(earlierFirstRun)->liveSessions())
                 if (run->start() < march.start)
                     run->setStart(berlin(2026, 3, 2, 9));
         }},
        {"the only run of the entry at the month's start deleted",
         [&] { context->remove(entry(atMonthStart)->liveSessions().constFirst()); }},
        {"a new entry",
         [&] {
             TimeEntry* added = context->insert(
                 ModelObject::make<TimeEntry>(fetchWithId<Project>(kilnID, *context), QString(), clock));
             ModelObject::make<TimeSession>(march.start, march.start.addSecs(60))->setEntry(added);
         }},
        {"a February run taken by an April entry",
         [&] {
             // Both entries move at once. Without its run of 20 February the lender's first run is
             // the one of 12 March, which brings it into the month, while the borrower's start
             // goes back from 20 April to 20 February.
             for (TimeSession* run : entry(lent)->liveSessions())
                 if (run->start() < march.start)
                     run->setEntry(entry(borrower));
         }},
        {"the entry at the week's start deleted", [&] { context->remove(entry(atWeekStart)); }},
    };
    for (const Step& step : steps) {
        step.edit();
        expectAgreement(step.name);
    }
}

TEST_F(TimeEntryQueriesTest, ClockProjectsPutTheRunningOneFirstThenLatestStartThenNames)
{
    Project* ten = addProject(u"Project 10"_s);
    Project* two = addProject(u"project 2"_s);
    Project* idle = addProject(u"Anvil"_s);
    Project* shipped = addProject(u"Shipped"_s, Stage::done);
    Project* gone = addProject(u"Gone"_s);
    Project* noRuns = addProject(u"Ledger"_s);
    addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-3600)}});
    addEntry(loom, {{clock.addSecs(-600), clock.addSecs(-300)}});
    addEntry(noRuns, {});
    context->remove(gone);
    const QList<Project*> all{ten, two, idle, shipped, gone, kiln, loom, noRuns};

    // Loom's run began 600 seconds ago, Kiln's 7200. Ledger has an entry without runs, which still
    // ranks ahead of projects with no entry at all. Those follow by name, ignoring case and
    // reading digits as numbers: Anvil, project 2, Project 10. The done project and the removed
    // one are left out even though they were passed in.
    EXPECT_EQ(names(keeper->clockProjects(all)),
              (QList<QString>{u"Loom"_s, u"Kiln"_s, u"Ledger"_s, u"Anvil"_s, u"project 2"_s, u"Project 10"_s}));

    keeper->start(*kiln);
    EXPECT_EQ(names(keeper->clockProjects(all)).constFirst(), u"Kiln"_s);
    keeper->start(*shipped);
    EXPECT_FALSE(keeper->clockProjects(all).contains(shipped)) << "done projects are not offered even while running";
}

TEST_F(TimeEntryQueriesTest, ClockProjectsFollowUnsavedEditsOfEntriesAndRuns)
{
    Project* anvil = addProject(u"Anvil"_s);
    addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-3600)}});
    TimeEntry* loomEntry = addEntry(loom, {{clock.addSecs(-600), clock.addSecs(-300)}});
    const QList<Project*> all{anvil, kiln, loom};
    ASSERT_EQ(names(keeper->clockProjects(all)), (QList<QString>{u"Loom"_s, u"Kiln"_s, u"Anvil"_s}));

    struct Step {
        const char* name;
        std::function<void()> edit;
        QList<QString> offered;
    };
    // Each list is the full order after one edit. Compare the second and the last: with its run
    // deleted Loom still has an entry and stays ahead of Anvil, but with the entry deleted it has
    // none and falls behind by name.
    const std::vector<Step> steps = {
        {"an entry moved to another project", [&] { loomEntry->setProject(kiln); }, {u"Kiln"_s, u"Anvil"_s, u"Loom"_s}},
        {"its only run deleted",
         [&] { context->remove(loomEntry->liveSessions().constFirst()); },
         {u"Kiln"_s, u"Loom"_s, u"Anvil"_s}},
        {"a new entry with a later run",
         [&] {
             TimeEntry* entry = context->insert(ModelObject::make<TimeEntry>(anvil, QString(), clock));
             auto run = ModelObject::make<TimeSession>(clock.addSecs(-60), clock);
             run->setEntry(entry);
         },
         {u"Anvil"_s, u"Loom"_s, u"Kiln"_s}},
        {"the entry deleted", [&] { context->remove(loomEntry); }, {u"Kiln"_s, u"Anvil"_s, u"Loom"_s}},
    };
    for (const Step& step : steps) {
        // Unlike the interval test, every step starts from the saved state, which addEntry()
        // wrote. The edits rely on loomEntry staying usable after a rollback.
        ASSERT_TRUE(context->rollback()) << step.name;
        step.edit();
        EXPECT_EQ(names(keeper->clockProjects(all)), step.offered) << step.name;
    }
}

TEST_F(TimeEntryQueriesTest, TheCurrentEntryIsTheOneWhoseFirstRunStartedLast)
{
    // A later second run does not make an entry later: its first run counts.
    addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-6000)}, {clock.addSecs(-200), clock.addSecs(-100)}});
    TimeEntry* first = addEntry(loom, {{clock.addSecs(-600), clock.addSecs(-300)}});
    addEntry(loom, {{clock.addSecs(-600), clock.addSecs(-500)}}); // a tie goes to the first stored
    addEntry(kiln, {});
    // The first runs began 7200, 600 and 600 seconds ago, and the entry without runs can't win.
    EXPECT_EQ(keeper->currentEntry(), first);

    TimeEntry* unsaved = context->insert(ModelObject::make<TimeEntry>(kiln, QString(), clock));
    // The run is tied to its entry by setEntry() alone, without insert(), and counts all the same:
    // 60 seconds ago beats 600.
    ModelObject::make<TimeSession>(clock.addSecs(-60), clock)->setEntry(unsaved);
    EXPECT_EQ(keeper->currentEntry(), unsaved);
    context->remove(unsaved);
    EXPECT_EQ(keeper->currentEntry(), first);
    keeper->start(*kiln);
    EXPECT_EQ(keeper->currentEntry(), keeper->runningSession()->entry());
}

TEST_F(TimeEntryQueriesTest, ASnapshotCopiesTheEntryAndItsRunsInOrder)
{
    ProjectTask* glaze = addTask(kiln);
    // The later run is given first, so the check below shows that the snapshot orders runs by
    // start.
    TimeEntry* entry = addEntry(
        kiln, {{clock.addSecs(-600), std::nullopt}, {clock.addSecs(-7200), clock.addSecs(-3600)}}, u"glazing"_s);
    entry->setTaskID(glaze->id());

    const TimeKeeper::EntrySnapshot snapshot = keeper->snapshot(*entry);
    EXPECT_EQ(snapshot.id, entry->id());
    EXPECT_EQ(snapshot.projectID, kiln->id());
    EXPECT_EQ(snapshot.projectName, u"Kiln"_s);
    EXPECT_EQ(snapshot.note, u"glazing"_s);
    EXPECT_EQ(snapshot.taskID, glaze->id());
    EXPECT_EQ(snapshot.createdAt, entry->createdAt());
    EXPECT_EQ(snapshot.runs, (QList<TimeKeeper::EntrySnapshot::Run>{{clock.addSecs(-7200), clock.addSecs(-3600)},
                                                                    {clock.addSecs(-600), std::nullopt}}));
}

TEST_F(TimeEntryQueriesTest, RestoringAChangedEntryRebuildsItInPlace)
{
    TimeEntry* entry = addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-3600)}}, u"glazing"_s);
    const TimeKeeper::EntrySnapshot before = keeper->snapshot(*entry);
    entry->assign(loom);
    entry->setNote(u"weaving"_s);
    // Leaves a run of 300 seconds in place of the hour. restore() must swap it back rather than
    // add to it, hence the single session at the end.
    keeper->update(*entry, clock.addSecs(-600), 300, TimeKeeper::Running::no);

    EXPECT_EQ(keeper->restore(before), entry);
    EXPECT_EQ(keeper->snapshot(*entry), before);
    EXPECT_EQ(storedSessions().size(), 1);
}

TEST_F(TimeEntryQueriesTest, RestoringADeletedEntryMakesANewOneWithTheSnapshotsContent)
{
    TimeEntry* entry = addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-3600)}}, u"glazing"_s);
    // Set apart from the clock's present moment, so a restore that stamped the new entry with the
    // current time would show.
    entry->setCreatedAt(clock.addDays(-3));
    const TimeKeeper::EntrySnapshot before = keeper->snapshot(*entry);
    context->remove(entry);
    // With the project gone as well, the restored entry has nothing to link to and keeps only the
    // name from the snapshot as its title.
    context->remove(kiln);
    keeper->save();

    TimeEntry* restored = keeper->restore(before);
    EXPECT_NE(restored->id(), before.id);
    EXPECT_EQ(restored->project(), nullptr);
    EXPECT_EQ(restored->projectTitle(), u"Kiln"_s);
    EXPECT_EQ(restored->note(), u"glazing"_s);
    EXPECT_EQ(restored->createdAt(), clock.addDays(-3));
    EXPECT_EQ(runsOf(*restored), before.runs);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(TimeEntryQueriesTest, RestoringAnOpenRunReopensItOnlyWhenNothingElseRuns)
{
    TimeEntry* entry = addEntry(kiln, {{clock.addSecs(-600), std::nullopt}});
    const TimeKeeper::EntrySnapshot open = keeper->snapshot(*entry);

    keeper->update(*entry, clock.addSecs(-600), 600, TimeKeeper::Running::no);
    EXPECT_EQ(keeper->restore(open), entry);
    EXPECT_EQ(keeper->runningSession()->entry(), entry);
    EXPECT_TRUE(keeper->isTicking());

    keeper->update(*entry, clock.addSecs(-600), 600, TimeKeeper::Running::no);
    keeper->start(*loom);
    // Loom is running now and there may be one open run at a time, so the snapshot's open run
    // comes back closed at the present moment, 10:50 to 11:00, and Loom's goes on.
    keeper->restore(open);
    EXPECT_EQ(keeper->runningSession()->entry()->project(), loom);
    EXPECT_EQ(runsOf(*entry), (QList<TimeKeeper::EntrySnapshot::Run>{{clock.addSecs(-600), clock}}));
}

// update() rewrites the runs: a closed run of the duration from start, an open
// run from now when running, and a run of length 0 so the entry keeps one.
struct UpdateCase {
    std::string name;
    double duration;
    TimeKeeper::Running running;
    // Length of the closed run that should be left; empty when there should be none.
    std::optional<double> closedSeconds;
};

class UpdateRuns : public TimeEntryQueriesTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateRuns, RewritesTheRuns)
{
    const UpdateCase& c = GetParam();
    // Starts with one closed and one open run, neither of which may survive: update() replaces
    // runs, it does not extend them.
    TimeEntry* entry =
        addEntry(kiln, {{clock.addSecs(-9000), clock.addSecs(-8000)}, {clock.addSecs(-60), std::nullopt}});
    const QDateTime start = clock.addSecs(-7200);

    keeper->update(*entry, start, c.duration, c.running);

    QList<TimeKeeper::EntrySnapshot::Run> expected;
    // For an hour with the clock running this gives 09:00 to 10:00 and an open run from 11:00; the
    // hour between belongs to neither.
    if (c.closedSeconds)
        expected.append({start, start.addMSecs(qint64(*c.closedSeconds * 1000))});
    if (c.running == TimeKeeper::Running::yes)
        expected.append({clock, std::nullopt});
    EXPECT_EQ(runsOf(*entry), expected);
    EXPECT_EQ(keeper->isTicking(), c.running == TimeKeeper::Running::yes);
    EXPECT_FALSE(context->hasChanges());
}

// A length of zero gives a closed run only when the clock is stopped, since an open run already
// keeps the entry from being empty. NaN has a case of its own because it is neither below nor
// above zero, so a check for negative numbers alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    TimeEntryQueries, UpdateRuns,
    testing::Values(UpdateCase{"ZeroStoppedKeepsARunOfLengthZero", 0, TimeKeeper::Running::no, 0},
                    UpdateCase{"ZeroRunningIsOnlyAnOpenRunFromNow", 0, TimeKeeper::Running::yes, {}},
                    UpdateCase{"AnHourRunningAddsAnOpenRun", 3600, TimeKeeper::Running::yes, 3600},
                    UpdateCase{"AnHourStopped", 3600, TimeKeeper::Running::no, 3600},
                    UpdateCase{"NegativeCountsAsZero", -30, TimeKeeper::Running::no, 0},
                    UpdateCase{"NotANumberCountsAsZero", std::nan(""), TimeKeeper::Running::no, 0}),
    CaseName());

TEST_F(TimeEntryQueriesTest, UpdateLeavesAnotherEntrysRunningRunAlone)
{
    TimeEntry* entry = addEntry(kiln, {{clock.addSecs(-9000), clock.addSecs(-8000)}});
    keeper->start(*loom);
    TimeSession* other = keeper->runningSession();
    // Running::no speaks for this entry only; the open run belongs to another one and must keep
    // both its identity and its missing end.
    keeper->update(*entry, clock.addSecs(-600), 300, TimeKeeper::Running::no);
    EXPECT_EQ(keeper->runningSession(), other);
    EXPECT_FALSE(other->end());
}

} // namespace
