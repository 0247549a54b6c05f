#include "platform/debounce.h"

#include "support/passed_time.h"

#include <gtest/gtest.h>

#include <QObject>

#include <vector>

using namespace std::chrono_literals;

namespace {

// Changes made at steady intervals for a while, and when the writes must come.
struct Row {
    const char* name;
    std::chrono::milliseconds every;
    std::chrono::milliseconds lasting;
    std::vector<std::chrono::milliseconds> writes;
};

TEST(Debounce, ABurstCostsOneWriteAndSteadyChangesAreWrittenTwiceTheSettleAfterTheFirst)
{
    const std::vector<Row> rows{
        {"a single change", 1000ms, 0ms, {1000ms}},
        {"a short burst, written once after its last change", 300ms, 900ms, {1900ms}},
        // Each write holds every change made until it: the first at 2 s holds
        // the changes up to 1.8 s, the change at 2.1 s starts the next run.
        {"steady changes", 300ms, 5000ms, {2000ms, 4100ms, 5800ms}},
        {"changes just inside the settle, written at the longest wait", 900ms, 1800ms, {2000ms}},
    };
    // Time goes on in steps that every time above is a multiple of; at each
    // step the waits due run first, then the change due.
    constexpr std::chrono::milliseconds step = 100ms;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassedTime time;
        QObject owner;
        Debounce debounce(owner);
        const Debounce::Timing timing{1000ms, time.sleep()};
        std::vector<std::chrono::milliseconds> writes;
        std::chrono::milliseconds now{};
        for (; now <= row.lasting + 3000ms; now += step) {
            if (now > 0ms)
                time.pass(step);
            if (now <= row.lasting && now % row.every == 0ms)
                debounce.touch(timing, [&writes, &now] { writes.push_back(now); });
        }
        EXPECT_EQ(writes, row.writes);
        EXPECT_FALSE(debounce.isPending());
    }
}

TEST(Debounce, ACancelledWriteNeverRunsAndTheNextChangeStartsAfresh)
{
    PassedTime time;
    QObject owner;
    Debounce debounce(owner);
    const Debounce::Timing timing{1000ms, time.sleep()};
    int writes = 0;
    debounce.touch(timing, [&] { ++writes; });
    time.pass(1500ms);
    EXPECT_EQ(writes, 1);
    debounce.touch(timing, [&] { ++writes; });
    debounce.cancel();
    time.pass(5000ms);
    EXPECT_EQ(writes, 1);
    // A new run is due a whole settle after its own first change, not at the
    // cancelled run's longest wait.
    debounce.touch(timing, [&] { writes += 10; });
    time.pass(999ms);
    EXPECT_EQ(writes, 1);
    time.pass(1ms);
    EXPECT_EQ(writes, 11);
}

} // namespace
