#include "clock_fixture.h"

#include "support/logind_stand_in.h"
#include "support/wait_until.h"
#include "time/sleep_watch.h"

namespace {

using namespace Qt::StringLiterals;

class SleepWatchTest : public ClockTest {
protected:
    LogindStandIn logind;

    void SetUp() override
    {
        const auto address = logind.start();
        ASSERT_TRUE(address) << address.error().toStdString();
        // The watch listens on the system bus, which this test process has not
        // opened before: point it at the private bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address->toUtf8());
    }

    // A failed ASSERT here leaves only this helper; the test body goes on.
    void announce(bool sleeping) { ASSERT_TRUE(logind.announce(sleeping)); }
};

TEST_F(SleepWatchTest, LogindsSleepNoticePausesTheClockUnderADelayLock)
{
    SleepWatch watch;
    int woke = 0;
    QObject::connect(&watch, &SleepWatch::woke, [&woke] { ++woke; });
    ASSERT_TRUE(watch.listenToLogind());
    keeper = makeKeeper(&watch);
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitCalls.size() == 1; }));
    // logind's Inhibit takes what to hold up first and the mode last; a delay lock postpones sleep
    // for a limited time and cannot forbid it.
    EXPECT_EQ(logind.inhibitCalls.constFirst().constFirst(), u"sleep"_s);
    EXPECT_EQ(logind.inhibitCalls.constFirst().constLast(), u"delay"_s);
    EXPECT_TRUE(logind.lockHeld(0));

    keeper->start(*addProject(u"Kiln"_s));
    advance(600);
    announce(true);
    ASSERT_TRUE(waitUntil([&] { return keeper->pausedBySleep() != nullptr; }));
    EXPECT_EQ(keeper->runningSession(), nullptr);
    EXPECT_FALSE(context->hasChanges()) << "the closed run is saved before the system may sleep";
    EXPECT_TRUE(waitUntil([&] { return !logind.lockHeld(0); })) << "the lock is let go once the clock has stopped";
    EXPECT_EQ(woke, 0);

    announce(false);
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitCalls.size() == 2; })) << "waking takes the lock again";
    EXPECT_TRUE(waitUntil([&] { return logind.lockHeld(1); }));
    EXPECT_EQ(woke, 1) << "those who reconnect after a sleep are told";
    EXPECT_EQ(keeper->runningSession(), nullptr) << "waking starts nothing";
}

} // namespace

