/*
 * Puts the clock through crashes, quits and system sleeps and checks what is left in the store,
 * the settings and the keeper. runFor() starts a run and ticks it second by second, so that
 * heartbeats land in the defaults; then a crash, a quit or a sleep notice cuts it off. After a
 * relaunch the tests read the runs back from the store, as the context that handed out the earlier
 * objects has been dropped.
 */
#include "clock_fixture.h"

#include "platform/defaults_keys.h"
#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

class ClockRecoveryTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    QDateTime started;

    // Starts the clock and lets it tick for the given time, heartbeats included.
    void runFor(int seconds)
    {
        keeper->start(*kiln);
        started = clock;
        // The clock moves before each tick, so the tick numbered n sees `started` plus n seconds
        // and the last one sees the full time.
        for (int i = 0; i < seconds; ++i) {
            advance(1);
            tick();
        }
    }
};

TEST_F(ClockRecoveryTest, ARunLeftOpenByACrashEndsAtTheLastHeartbeat)
{
    // 1210 ticks pass and the last heartbeat came at 1200 seconds, so a run begun at 11:00:00 must
    // end at 11:20:00: neither at the crash, 11:20:10, nor at the relaunch three hours later.
    runFor(20 * 60 + 10);
    ASSERT_EQ(defaults->dateValue(DefaultsKeys::timeHeartbeat), started.addSecs(20 * 60));
    advance(3 * 3600); // the app stays down for a while

    crashAndRelaunch();

    const QList<TimeSession*> sessions = storedSessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions.constFirst()->start(), started);
    EXPECT_EQ(sessions.constFirst()->end(), started.addSecs(20 * 60));
    EXPECT_EQ(keeper->runningSession(), nullptr);
    EXPECT_FALSE(keeper->isTicking());
    EXPECT_FALSE(defaults->contains(DefaultsKeys::timeHeartbeat));

    crashAndRelaunch();
    EXPECT_EQ(storedSessions().constFirst()->end(), started.addSecs(20 * 60)) << "the closed run was saved";
}

// Without a usable heartbeat the run ends at its start, so the 5-second rule
// deletes it and its entry.
struct LostHeartbeat {
    std::string name;
    std::function<void(Defaults&, const QDateTime& started)> write;
};

class UnusableHeartbeat : public ClockRecoveryTest, public testing::WithParamInterface<LostHeartbeat> {};

TEST_P(UnusableHeartbeat, TheOpenRunAndItsLoneEntryDisappear)
{
    runFor(10);
    GetParam().write(*defaults, started);
    // The relaunch reads a copy of the settings file, so the edit has to be on disk before the
    // crash to take part in it.
    defaults->sync();
    advance(3600);

    crashAndRelaunch();

    EXPECT_TRUE(storedSessions().isEmpty());
    EXPECT_TRUE(storedEntries().isEmpty());
    EXPECT_FALSE(defaults->contains(DefaultsKeys::timeHeartbeat));
}

INSTANTIATE_TEST_SUITE_P(
    ClockRecovery, UnusableHeartbeat,
    testing::Values(
        LostHeartbeat{"Missing", [](Defaults& d, const QDateTime&) { d.remove(DefaultsKeys::timeHeartbeat); }},
        LostHeartbeat{"NotADate",
                      [](Defaults& d, const QDateTime&) { d.setString(DefaultsKeys::timeHeartbeat, u"soon"_s); }},
        LostHeartbeat{"OlderThanTheRun",
                      [](Defaults& d, const QDateTime& started) {
                          // Ten minutes before the start: a run closed here would have a negative
                          // length.
                          d.setDate(DefaultsKeys::timeHeartbeat, started.addSecs(-600));
                      }}),
    CaseName());

TEST_F(ClockRecoveryTest, ALaunchWithNothingOpenRemovesAStaleHeartbeat)
{
    defaults->setDate(DefaultsKeys::timeHeartbeat, clock.addSecs(-60));
    defaults->sync();
    crashAndRelaunch();
    EXPECT_FALSE(defaults->contains(DefaultsKeys::timeHeartbeat));
}

TEST_F(ClockRecoveryTest, QuittingClosesTheRunAtTheQuitAndLeavesNoHeartbeat)
{
    runFor(45);
    keeper->stopAndSave();
    crashAndRelaunch();

    ASSERT_EQ(storedSessions().size(), 1);
    EXPECT_EQ(storedSessions().constFirst()->end(), started.addSecs(45));
    EXPECT_FALSE(defaults->contains(DefaultsKeys::timeHeartbeat));
}

class SleepPauseTest : public ClockRecoveryTest {
protected:
    SleepWatch sleepWatch;

    // ClockTest has already built a keeper without a watch, before sleepWatch existed, so it is
    // replaced here.
    SleepPauseTest() { keeper = makeKeeper(&sleepWatch); }
};

TEST_F(SleepPauseTest, SleepClosesTheRunAndRemembersTheEntry)
{
    runFor(600);
    TimeEntry* entry = keeper->runningSession()->entry();
    sleepWatch.announceSleep();

    EXPECT_EQ(keeper->runningSession(), nullptr);
    EXPECT_EQ(keeper->pausedBySleep(), entry);
    EXPECT_EQ(entry->liveSessions().constFirst()->end(), clock);
    EXPECT_FALSE(keeper->isTicking());
    EXPECT_FALSE(defaults->contains(DefaultsKeys::timeHeartbeat));
    EXPECT_FALSE(context->hasChanges());

    advance(8 * 3600); // asleep: nothing counts, and waking starts nothing
    EXPECT_EQ(keeper->runningSession(), nullptr);
    // Still 600 with the clock eight hours on: the run has an end, so the later time adds nothing.
    EXPECT_DOUBLE_EQ(entry->seconds(clock), 600);
}

TEST_F(SleepPauseTest, ResumingAfterSleepCountsTheSleepAndKeepsThePause)
{
    runFor(60);
    sleepWatch.announceSleep();
    TimeEntry* entry = keeper->pausedBySleep();
    advance(3600);

    ASSERT_TRUE(keeper->resume(*entry));
    EXPECT_EQ(keeper->pausedBySleep(), entry);
    // 60 seconds before the sleep plus 3600 asleep: the run goes on as though it had never been
    // closed.
    EXPECT_DOUBLE_EQ(keeper->runningSeconds(), 3660);

    keeper->stopAndSave();
    EXPECT_EQ(keeper->pausedBySleep(), nullptr);
}

TEST_F(SleepPauseTest, StartingAfterSleepClearsThePause)
{
    runFor(60);
    sleepWatch.announceSleep();
    advance(3600);
    keeper->start(*kiln);
    EXPECT_EQ(keeper->pausedBySleep(), nullptr);
    EXPECT_EQ(storedEntries().size(), 2);
}

TEST_F(SleepPauseTest, SleepingDuringAShortLoneRunDeletesItAndRemembersNothing)
{
    // Three seconds fall under the 5-second rule; remembering the entry would leave the keeper
    // pointing at a deleted object.
    runFor(3);
    sleepWatch.announceSleep();
    EXPECT_TRUE(storedEntries().isEmpty());
    EXPECT_TRUE(storedSessions().isEmpty());
    EXPECT_EQ(keeper->pausedBySleep(), nullptr);
}

TEST_F(SleepPauseTest, SleepWithNothingRunningChangesNothing)
{
    // addProject() left kiln unsaved; saving first makes the last check speak of the sleep alone.
    keeper->save();
    sleepWatch.announceSleep();
    EXPECT_EQ(keeper->pausedBySleep(), nullptr);
    EXPECT_FALSE(context->hasChanges());
}

} // namespace
