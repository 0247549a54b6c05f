/*
 * Checks that the time keeper treats an open run as its own only if the entry carries this
 * computer's device id or none at all. Entries tagged with a second, random id are put straight
 * into the store, and then starting, stopping, crash recovery, reopening and merging are tried
 * beside them. Time is the fixture's clock, moved by hand, so nothing waits.
 */
#include "clock_fixture.h"

#include "platform/defaults_keys.h"
#include "platform/device_id.h"
#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

// Another computer shares the bench: its entries reach this store (as a sync
// would bring them) tagged with its own device id.
class ClockDevicesTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);
    QUuid otherComputer = QUuid::createUuid();

    // Read from the defaults on each call and not kept, so a call after a relaunch shows what was
    // really stored.
    QUuid thisComputer() { return deviceID(*defaults); }

    TimeEntry* addEntryOf(const std::optional<QUuid>& device, Project* project, const QList<Run>& runs)
    {
        TimeEntry* entry = addEntry(project, runs);
        // Set after the entry is made, and then saved so that the store holds the tag too;
        // std::nullopt leaves the entry without one.
        entry->setDeviceID(device);
        keeper->save();
        return entry;
    }

    // Open since an hour ago on the other computer; stored before anything of ours.
    TimeEntry* runningElsewhere() { return addEntryOf(otherComputer, loom, {{clock.addSecs(-3600), std::nullopt}}); }
};

TEST_F(ClockDevicesTest, StartAndStopLeaveAnotherComputersRunOpen)
{
    TimeEntry* elsewhere = runningElsewhere();
    EXPECT_EQ(keeper->runningSession(), nullptr);
    EXPECT_FALSE(keeper->isTicking());

    keeper->start(*kiln);
    // Fetched while the run is open: after stopping there is no running session to reach the entry
    // through.
    TimeEntry* here = keeper->runningSession()->entry();
    EXPECT_EQ(here->project(), kiln);
    EXPECT_EQ(here->deviceID(), thisComputer());
    EXPECT_TRUE(elsewhere->isRunning());

    advance(600);
    keeper->stopAndSave();
    EXPECT_EQ(keeper->runningSession(), nullptr);
    EXPECT_FALSE(keeper->isTicking());
    EXPECT_EQ(here->liveSessions().constFirst()->end(), clock);
    EXPECT_TRUE(elsewhere->isRunning());
}

TEST_F(ClockDevicesTest, RecoveryClosesOnlyThisComputersRun)
{
    TimeEntry* elsewhere = runningElsewhere();
    // Kept because the entries read back after the relaunch are told apart by id, not by pointer.
    const QUuid elsewhereID = elsewhere->id();
    keeper->start(*kiln);
    const QDateTime started = clock;
    // Sixty ticks one second apart put the last heartbeat at started + 60. The hour that follows
    // passes without a tick, so recovery must end the run at 60 seconds, not at 3660.
    for (int i = 0; i < 60; ++i) {
        advance(1);
        tick();
    }
    advance(3600);

    crashAndRelaunch();

    for (const TimeEntry* entry : storedEntries()) {
        const TimeSession* run = entry->liveSessions().constFirst();
        if (entry->id() == elsewhereID)
            EXPECT_EQ(run->end(), std::nullopt) << "the other computer's run is left running";
        else
            EXPECT_EQ(run->end(), started.addSecs(60)) << "ours ends at its last heartbeat";
    }
    // The loop above would also pass on an empty store, so the count makes sure that both entries
    // were looked at.
    EXPECT_EQ(storedEntries().size(), 2);
    EXPECT_EQ(keeper->runningSession(), nullptr);
}

// Entries from before computers were told apart carry no tag; each computer
// takes their open run for its own.
TEST_F(ClockDevicesTest, AnUntaggedOpenRunIsThisComputers)
{
    TimeEntry* untagged = addEntryOf(std::nullopt, loom, {{clock.addSecs(-3600), std::nullopt}});
    EXPECT_EQ(keeper->runningSession(), untagged->liveSessions().constFirst());

    keeper->start(*kiln);
    // Unlike a run tagged with another id, this one is closed when a new one starts. Closing it
    // does not add a tag.
    EXPECT_FALSE(untagged->isRunning());
    EXPECT_EQ(untagged->deviceID(), std::nullopt);
    EXPECT_EQ(keeper->runningSession()->entry()->project(), kiln);
}

// Every way of opening a run on an entry another computer ran makes it this
// computer's, so the clock here sees it run and can stop it.
struct ReopenCase {
    std::string name;
    // Does the reopening; each row uses only the arguments it needs.
    std::function<void(TimeKeeper&, TimeEntry&, Project&)> reopen;
};

// Takes its parameter through WithParamInterface because the base fixture is already a
// testing::Test.
class ReopeningAnotherComputersEntry : public ClockDevicesTest, public testing::WithParamInterface<ReopenCase> {};

TEST_P(ReopeningAnotherComputersEntry, TagsItWithThisComputer)
{
    // The run ended half an hour ago, so nothing is open until the row's action reopens the entry.
    TimeEntry* entry = addEntryOf(otherComputer, kiln, {{clock.addSecs(-3600), clock.addSecs(-1800)}});
    GetParam().reopen(*keeper, *entry, *kiln);

    EXPECT_EQ(entry->deviceID(), thisComputer());
    ASSERT_NE(keeper->runningSession(), nullptr);
    EXPECT_EQ(keeper->runningSession()->entry(), entry);
    EXPECT_TRUE(keeper->isTicking());
}

INSTANTIATE_TEST_SUITE_P(
    ClockDevices, ReopeningAnotherComputersEntry,
    testing::Values(ReopenCase{"ContinueLatest", [](TimeKeeper& k, TimeEntry&, Project& p) { k.continueLatest(p); }},
                    ReopenCase{"Resume", [](TimeKeeper& k, TimeEntry& e, Project&) { k.resume(e); }},
                    ReopenCase{"UpdateAsRunning",
                               [](TimeKeeper& k, TimeEntry& e, Project&) {
                                   // 1800 seconds is the length the run already had, so the
                                   // request to have it running is the real change.
                                   k.update(e, e.startedAt(), 1800, TimeKeeper::Running::yes);
                               }},
                    ReopenCase{"Restore",
                               [](TimeKeeper& k, TimeEntry& e, Project&) {
                                   TimeKeeper::EntrySnapshot snapshot = k.snapshot(e);
                                   // Removing the last run's end turns the snapshot into one of an
                                   // open run, as undoing a stop would.
                                   snapshot.runs.last().end = std::nullopt;
                                   k.restore(snapshot);
                               }}),
    CaseName());

TEST_F(ClockDevicesTest, MergingIntoAnotherComputersEntryKeepsThisComputersRunGoing)
{
    TimeEntry* first = addEntryOf(otherComputer, kiln, {{clock.addSecs(-3600), clock.addSecs(-3000)}});
    keeper->start(*kiln);
    TimeEntry* running = keeper->runningSession()->entry();
    advance(60);

    // The merged entry is `first`, although it comes second in the list. It takes over the open
    // run, and its tag has to change with it, or the keeper would no longer count that run as its
    // own.
    EXPECT_EQ(keeper->combine({running, first}), first);
    EXPECT_EQ(first->deviceID(), thisComputer());
    ASSERT_NE(keeper->runningSession(), nullptr);
    EXPECT_EQ(keeper->runningSession()->entry(), first);
    EXPECT_TRUE(keeper->isTicking());
}

TEST_F(ClockDevicesTest, ThisComputersIdSurvivesACrash)
{
    const QUuid before = thisComputer();
    crashAndRelaunch();
    // A new id after a crash would make this computer's own open runs look like another's, and
    // they would never be closed.
    EXPECT_EQ(thisComputer(), before);
    EXPECT_NE(before, otherComputer);
}

} // namespace
