/*
 * Drives a TimeKeeper through starting, stopping, switching, resuming and sleep, and checks the
 * runs and entries it leaves in the store. A test moves time with advance(), and tick() plays one
 * beat of the keeper's ticker; one test relies on a real ticker instead. Closing a run applies the
 * five-second rule, so tests that need a run to last advance further than that. The last tests
 * compare the keeper's cached lists with the store after changes made through the keeper and
 * around it.
 */
#include "clock_fixture.h"

#include "platform/defaults_keys.h"
#include "support/case_name.h"
#include "support/wait_until.h"

namespace {

using namespace Qt::StringLiterals;

class TimeKeeperTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);

    TimeSession* running() { return keeper->runningSession(); }
    // Null both when nothing runs and when the running session has no entry, a state that one test
    // below sets up.
    TimeEntry* runningEntry() { return running() ? running()->entry() : nullptr; }
    bool hasHeartbeat() const { return defaults->contains(DefaultsKeys::timeHeartbeat); }
};

TEST_F(TimeKeeperTest, StartOpensOneEntryWithOneRunAndTicks)
{
    ProjectTask* glaze = addTask(kiln, u"Glaze"_s);
    keeper->start(*kiln, glaze);

    ASSERT_EQ(storedEntries().size(), 1);
    TimeEntry* entry = storedEntries().constFirst();
    EXPECT_EQ(entry->project(), kiln);
    EXPECT_EQ(entry->projectName(), u"Kiln"_s);
    EXPECT_EQ(entry->taskID(), glaze->id());
    EXPECT_EQ(entry->note(), QString());
    EXPECT_EQ(entry->createdAt(), clock);
    ASSERT_EQ(entry->liveSessions().size(), 1);
    EXPECT_EQ(entry->liveSessions().constFirst()->start(), clock);
    EXPECT_EQ(runningEntry(), entry);
    EXPECT_TRUE(keeper->isRunningOn(*glaze));
    EXPECT_FALSE(context->hasChanges()) << "started work is saved at once";
    EXPECT_TRUE(keeper->isTicking());

    advance(90);
    tick();
    EXPECT_EQ(keeper->now(), clock);
    EXPECT_DOUBLE_EQ(keeper->runningSeconds(), 90);
}

// A run of 5 seconds or less does not survive its stop; its entry goes with it
// when that was the entry's only run.
struct StopCase {
    std::string name;
    double secondsLater; // where the stop lands, from the run's start
    bool runKept;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in testing::Test a second
// time beside the one the fixture already has.
class StopRule : public TimeKeeperTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopRule, ShortRunsAndTheirEmptyEntriesAreDeleted)
{
    keeper->start(*kiln);
    const QDateTime started = clock;
    keeper->stop(started.addMSecs(qint64(GetParam().secondsLater * 1000)));
    keeper->save();

    EXPECT_EQ(storedSessions().size(), GetParam().runKept ? 1 : 0);
    EXPECT_EQ(storedEntries().size(), GetParam().runKept ? 1 : 0);
    EXPECT_EQ(running(), nullptr);
    if (GetParam().runKept) {
        EXPECT_EQ(storedSessions().constFirst()->end(), started.addMSecs(qint64(GetParam().secondsLater * 1000)));
    }
}

// The limit is inclusive: 5 seconds are deleted and 5.5 are kept, so the half second must survive
// until the comparison. A stop 60 seconds before the start must not leave a run of negative
// length; it is deleted like a stop at once.
INSTANTIATE_TEST_SUITE_P(TimeKeeper, StopRule,
                         testing::Values(StopCase{"BeforeItsStartEndsAtStart", -60, false},
                                         StopCase{"AtOnce", 0, false}, StopCase{"ExactlyFiveSeconds", 5, false},
                                         StopCase{"FiveAndAHalfSeconds", 5.5, true}, StopCase{"AnHour", 3600, true}),
                         CaseName());

TEST_F(TimeKeeperTest, AShortRunIsDroppedButItsEntryStaysWhenItHasOtherRuns)
{
    TimeEntry* entry = addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-1800)}});
    // Opens a second run on the old entry. Three seconds later the stop deletes that run alone,
    // and the entry keeps its 1800 seconds.
    keeper->continueLatest(*kiln);
    advance(3);
    keeper->stopAndSave();

    EXPECT_EQ(storedEntries(), QList<TimeEntry*>{entry});
    EXPECT_EQ(entry->liveSessions().size(), 1);
    EXPECT_DOUBLE_EQ(entry->seconds(clock), 1800);
}

TEST_F(TimeKeeperTest, StopWithNothingRunningChangesNothing)
{
    addEntry(kiln, {{clock.addSecs(-60), clock}});
    const int revision = keeper->revision();
    keeper->stop(clock);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(keeper->revision(), revision);
}

TEST_F(TimeKeeperTest, StartingTheWorkThatRunsOnlyClearsThePauseBySleep)
{
    ProjectTask* glaze = addTask(kiln);
    keeper->start(*kiln, glaze);
    advance(60);
    // Pausing for sleep closes the run and remembers its entry, which pausedBySleep() returns for
    // the resume.
    keeper->pauseForSleep(clock);
    ASSERT_NE(keeper->pausedBySleep(), nullptr);
    keeper->resume(*keeper->pausedBySleep());
    const int revision = keeper->revision();

    keeper->start(*kiln, glaze);

    EXPECT_EQ(keeper->pausedBySleep(), nullptr);
    EXPECT_EQ(storedEntries().size(), 1);
    EXPECT_EQ(keeper->revision(), revision) << "no save";
}

// Other work closes the running run and opens a new entry: another task of the
// same project, no task where one runs, a task where none runs, another project.
struct SwitchCase {
    std::string name;
    bool firstHasTask;
    bool secondHasTask;
    bool sameTask;
    bool sameProject;
};

class SwitchWork : public TimeKeeperTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchWork, ClosesTheRunningRunAndOpensANewEntry)
{
    const SwitchCase& c = GetParam();
    ProjectTask* first = c.firstHasTask ? addTask(kiln, u"first"_s) : nullptr;
    Project* secondProject = c.sameProject ? kiln : loom;
    ProjectTask* second = !c.secondHasTask ? nullptr : c.sameTask ? first : addTask(secondProject, u"second"_s);

    keeper->start(*kiln, first);
    TimeEntry* before = runningEntry();
    // Ten minutes are well over the five-second limit, so the first run survives being closed and
    // two entries remain.
    advance(600);
    keeper->start(*secondProject, second);

    EXPECT_EQ(storedEntries().size(), 2);
    EXPECT_FALSE(before->isRunning());
    EXPECT_DOUBLE_EQ(before->seconds(clock), 600);
    ASSERT_NE(runningEntry(), before);
    EXPECT_EQ(runningEntry()->project(), secondProject);
    EXPECT_EQ(runningEntry()->taskID(), second ? std::optional(second->id()) : std::nullopt);
}

// In AnotherProject neither start has a task, so the project alone tells the two apart.
INSTANTIATE_TEST_SUITE_P(TimeKeeper, SwitchWork,
                         testing::Values(SwitchCase{"AnotherTaskOfTheProject", true, true, false, true},
                                         SwitchCase{"TheProjectWithoutTheRunningTask", true, false, false, true},
                                         SwitchCase{"ATaskWhereNoneRuns", false, true, false, true},
                                         SwitchCase{"AnotherProject", false, false, false, false}),
                         CaseName());

TEST_F(TimeKeeperTest, SwitchingWithinFiveSecondsLeavesNoTraceOfTheFirstRun)
{
    keeper->start(*kiln);
    advance(4);
    // Starting other work closes the running run under the same rule as a stop: after 4 seconds
    // the run goes, and its entry with it.
    keeper->start(*loom);

    ASSERT_EQ(storedEntries().size(), 1);
    EXPECT_EQ(storedEntries().constFirst()->project(), loom);
    EXPECT_EQ(storedSessions().size(), 1);
}

TEST_F(TimeKeeperTest, ToggleStopsTheRunningProjectWhateverItsTaskAndStartsAnyOther)
{
    keeper->start(*kiln, addTask(kiln));
    advance(60);
    // toggle() looks at the project alone, so a run on one of kiln's tasks stops too. For a
    // project that is not running it starts work without a task.
    keeper->toggle(*kiln);
    EXPECT_EQ(running(), nullptr);
    EXPECT_FALSE(keeper->isTicking());

    advance(60);
    keeper->toggle(*loom);
    ASSERT_NE(runningEntry(), nullptr);
    EXPECT_EQ(runningEntry()->project(), loom);
    EXPECT_EQ(runningEntry()->taskID(), std::nullopt);
}

TEST_F(TimeKeeperTest, ResumeReopensTheLastRunSoThePauseCounts)
{
    TimeEntry* entry =
        addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-5400)}, {clock.addSecs(-3600), clock.addSecs(-1800)}});
    EXPECT_TRUE(keeper->resume(*entry));
    EXPECT_EQ(runningEntry(), entry);
    EXPECT_TRUE(keeper->isTicking());
    // resume() takes the end off the last run, which began 3600 seconds ago, so the 1800 seconds
    // since it ended now count. The earlier run adds its 1800, and the gap between the two stays
    // out.
    EXPECT_DOUBLE_EQ(entry->seconds(clock), 1800 + 3600);
    EXPECT_FALSE(keeper->resume(*entry)) << "its last run is already open";
}

TEST_F(TimeKeeperTest, ResumeIsRefusedWhileAnotherEntryRunsOrForAGoneEntry)
{
    TimeEntry* done = addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-1800)}});
    TimeEntry* empty = addEntry(kiln, {});
    keeper->start(*loom);
    EXPECT_FALSE(keeper->resume(*done));
    EXPECT_FALSE(done->isRunning());
    // Loom has to stop first, or the refusals below could be due to its run.
    keeper->stopAndSave();

    EXPECT_FALSE(keeper->resume(*empty));
    context->remove(done);
    // The removal is not saved yet, but the entry must already count as gone.
    EXPECT_FALSE(keeper->resume(*done));
}

TEST_F(TimeKeeperTest, ContinueLatestAddsARunToTheLatestEntryOnly)
{
    ProjectTask* glaze = addTask(kiln);
    addEntry(kiln, {{clock.addSecs(-9000), clock.addSecs(-8000)}}, u"older"_s);
    TimeEntry* latest = addEntry(kiln, {{clock.addSecs(-3600), clock.addSecs(-1800)}}, u"glazing"_s);
    latest->setTaskID(glaze->id());
    keeper->save();

    // Unlike resume(), this adds a new run that starts at the clock and leaves the end of the last
    // one in place.
    keeper->continueLatest(*kiln);

    EXPECT_EQ(runningEntry(), latest);
    EXPECT_EQ(latest->liveSessions().size(), 2);
    EXPECT_DOUBLE_EQ(latest->seconds(clock), 1800) << "the gap before the new run is not counted";
    EXPECT_EQ(latest->note(), u"glazing"_s);
    EXPECT_TRUE(keeper->isRunningOn(*glaze));
}

TEST_F(TimeKeeperTest, ContinueLatestWithoutEntriesOrOnTheRunningEntryOnlyClearsThePause)
{
    keeper->start(*kiln);
    advance(60);
    keeper->pauseForSleep(clock);
    // Loom has no entries, so nothing starts, yet the pause is forgotten.
    keeper->continueLatest(*loom);
    EXPECT_EQ(keeper->pausedBySleep(), nullptr);
    EXPECT_EQ(running(), nullptr);

    // Kiln's paused entry gains a second run. The next call finds it running and must not add
    // another, which leaves two sessions in all.
    keeper->continueLatest(*kiln);
    TimeSession* run = running();
    ASSERT_NE(run, nullptr);
    advance(60);
    keeper->continueLatest(*kiln);
    EXPECT_EQ(running(), run);
    EXPECT_EQ(storedSessions().size(), 2);
}

TEST_F(TimeKeeperTest, TheCurrentEntryIsTheRunningOneElseTheLatestStarted)
{
    EXPECT_EQ(keeper->currentEntry(), nullptr);
    // Added first but started later, so the order of insertion cannot give the right answer by
    // chance.
    TimeEntry* late = addEntry(loom, {{clock.addSecs(-600), clock.addSecs(-300)}});
    addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-3600)}});
    EXPECT_EQ(keeper->currentEntry(), late);
    EXPECT_EQ(keeper->latestEntry(*loom), late);

    keeper->continueLatest(*kiln);
    EXPECT_EQ(keeper->currentEntry()->project(), kiln);
}

TEST_F(TimeKeeperTest, TheHeartbeatIsWrittenOnEveryThirtiethTick)
{
    keeper->start(*kiln);
    // This loop makes 29 ticks, one short of a heartbeat. The 30th writes the clock's time, and
    // the second loop runs on to the 60th, which must replace it.
    for (int i = 1; i < 30; ++i) {
        advance(1);
        tick();
    }
    EXPECT_FALSE(hasHeartbeat());
    advance(1);
    tick();
    EXPECT_EQ(defaults->dateValue(DefaultsKeys::timeHeartbeat), clock);
    for (int i = 0; i < 30; ++i) {
        advance(1);
        tick();
    }
    EXPECT_EQ(defaults->dateValue(DefaultsKeys::timeHeartbeat), clock);
}

TEST_F(TimeKeeperTest, TheApplicationsTickerAdvancesTheClockOnItsOwn)
{
    // This setup names just the clock and calendar, and the test never calls tick(), so a real
    // ticker has to bring now() up to the clock. The new keeper is built before the assignment
    // destroys the old one, so for a moment both work on the same context.
    keeper = std::make_unique<TimeKeeper>(
        *context, *defaults,
        TimeKeeper::Setup{.currentDate = [this] { return clock; }, .currentCalendar = [this] { return calendar; }});
    keeper->start(*kiln);
    advance(1);
    EXPECT_TRUE(waitUntil([&] { return keeper->now() == clock; }));
}

TEST_F(TimeKeeperTest, StartingOtherWorkRestartsTheTickerAndItsHeartbeatCount)
{
    keeper->start(*kiln);
    for (int i = 0; i < 29; ++i)
        tick();
    advance(60);
    keeper->start(*loom);
    EXPECT_TRUE(keeper->isTicking());
    // A count carried over from the first run would write the heartbeat on the first tick after
    // the switch, not the thirtieth.
    for (int i = 0; i < 29; ++i)
        tick();
    EXPECT_FALSE(hasHeartbeat());
    tick();
    EXPECT_TRUE(hasHeartbeat());
}

TEST_F(TimeKeeperTest, StoppingRemovesTheHeartbeatAndTheTicker)
{
    keeper->start(*kiln);
    // Ticks are counted, not seconds: the clock stands still here and the heartbeat is written all
    // the same.
    for (int i = 0; i < 30; ++i)
        tick();
    ASSERT_TRUE(hasHeartbeat());
    advance(600);
    keeper->stopAndSave();
    EXPECT_FALSE(hasHeartbeat());
    EXPECT_FALSE(keeper->isTicking());
    EXPECT_EQ(storedSessions().constFirst()->end(), clock);
}

TEST_F(TimeKeeperTest, ASessionWithoutAnEntryNeverKeepsTheTickerGoing)
{
    // An open run with no entry is still found as the running session, but it gets no ticker and
    // counts zero seconds although it began a minute ago.
    auto orphan = ModelObject::make<TimeSession>(clock.addSecs(-60), std::nullopt);
    context->insert(orphan);
    keeper->save();
    keeper->updateTicker();
    EXPECT_EQ(keeper->runningSession(), orphan.get());
    EXPECT_FALSE(keeper->isTicking());
    EXPECT_DOUBLE_EQ(keeper->runningSeconds(), 0);

    // The orphan is 60 seconds long by now, so closing it does not delete it and its end can be
    // read.
    keeper->start(*kiln);
    EXPECT_EQ(orphan->end(), clock) << "closed like any other run";
}

TEST_F(TimeKeeperTest, ASaveAnywhereOnTheContextRefreshesTheCachedLists)
{
    // This first read fills the cache with an empty list, so the later one shows a refresh, not a
    // first fetch. The save goes straight to the context, past the keeper, and the refresh may
    // come a little later, hence the wait.
    EXPECT_TRUE(keeper->allEntries().isEmpty());
    auto entry = ModelObject::make<TimeEntry>(kiln, QString(), clock);
    context->insert(entry);
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(waitUntil([&] { return keeper->allEntries() == QList<TimeEntry*>{entry.get()}; }));
}

TEST_F(TimeKeeperTest, AnEntryDeletedAfterTheFetchIsLeftOutAtOnce)
{
    TimeEntry* entry = addEntry(kiln, {{clock.addSecs(-60), clock}});
    // Fills the cache before the removal. Nothing is saved or waited for afterwards, so the lists
    // must leave out deleted objects by themselves; the entry's run goes with it.
    ASSERT_EQ(keeper->allEntries().size(), 1);
    context->remove(entry);
    EXPECT_TRUE(keeper->allEntries().isEmpty());
    EXPECT_TRUE(keeper->allSessions().isEmpty());
}

TEST_F(TimeKeeperTest, TheCachedListsFollowEveryChangeAsAFreshFetchWouldGiveThem)
{
    TimeEntry* first = addEntry(kiln, {{clock.addSecs(-7200), clock.addSecs(-6000)}});
    TimeEntry* second = addEntry(loom, {{clock.addSecs(-5000), clock.addSecs(-4000)}, {clock.addSecs(-300), clock}});
    ASSERT_EQ(keeper->allEntries().size(), 2);
    ASSERT_EQ(keeper->allSessions().size(), 3);

    const auto addRun = [&](TimeEntry* entry) {
        auto session = ModelObject::make<TimeSession>(clock.addSecs(-60), clock);
        session->setEntry(entry);
        context->insert(session);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps share one store, so their order counts: each rollback undoes the step before it,
    // and first can be removed again because the rollback brought it back. After the saved
    // deletion no step uses it.
    const std::vector<Step> steps = {
        {"an unsaved entry", [&] { addRun(context->insert(ModelObject::make<TimeEntry>(kiln, u"new"_s, clock))); }},
        {"its rollback", [&] { ASSERT_TRUE(context->rollback()); }},
        {"an unsaved deletion", [&] { context->remove(first); }},
        {"its rollback", [&] { ASSERT_TRUE(context->rollback()); }},
        {"a saved deletion",
         [&] {
             context->remove(first);
             keeper->save();
         }},
        {"a run moved between entries",
         [&] {
             second->liveSessions().constFirst()->setEntry(addEntry(kiln, {}));
             keeper->save();
         }},
        {"the clock's start", [&] { keeper->start(*loom); }},
        {"the clock's stop", [&] { keeper->stopAndSave(); }},
        {"a save by another hand",
         [&] {
             addRun(context->insert(ModelObject::make<TimeEntry>(loom, u"elsewhere"_s, clock)));
             ASSERT_TRUE(context->save());
         }},
    };
    for (const Step& step : steps) {
        // Taken before the change, which may raise the revision at once or later. The wait accepts
        // a rise of more than one, and also needs the context to have nothing left to announce, so
        // that the lists are read once settled.
        const int revision = keeper->revision();
        step.change();
        ASSERT_TRUE(waitUntil([&] { return keeper->revision() > revision && context->objectsToAnnounce().isEmpty(); }))
            << step.name;
        EXPECT_EQ(keeper->allEntries(), storedEntries()) << step.name;
        EXPECT_EQ(keeper->allSessions(), storedSessions()) << step.name;
    }
}

} // namespace
