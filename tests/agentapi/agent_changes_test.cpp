/*
 * Tests the log of agents' changes on its own, without router or bench. The log takes its time
 * from a function, so most tests set a clock by hand and record changes at chosen seconds, with
 * reverts that only note that they ran. From those moments follow the burst, which is the latest
 * run of one client, and the order in which changes are undone. The last test uses real timers,
 * because hiding the strip depends on the event loop.
 */
#include "agentapi/agent_changes.h"

#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class AgentChangesTest : public testing::Test {
protected:
    // Records a change of the client at `seconds` past a fixed moment; its
    // revert notes its summary in `reverted`.
    void at(double seconds, const QString& client, const QString& summary, bool revertible = true)
    {
        // Set before the change is recorded, since the log asks the clock for the time.
        now = start.addMSecs(qint64(seconds * 1000));
        // Left empty, it makes a change that is listed but can't be undone.
        AgentChanges::Revert revert;
        if (revertible)
            revert = [this, summary]() -> std::optional<QString> {
                reverted.append(summary);
                return std::nullopt;
            };
        log.record(client, summary, revert);
    }
    QStringList burst() const
    {
        QStringList summaries;
        for (const AgentChanges::Change& change : log.burst())
            summaries.append(change.summary);
        return summaries;
    }

    const QDateTime start = QDateTime(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());
    QDateTime now = start;
    QStringList reverted;
    // Reads now through the fixture, so moving that member moves the log's time.
    AgentChanges log{[this] { return now; }};
};

TEST_F(AgentChangesTest, KeepsTheNewestFiftyAndShowsTheNewest)
{
    // Changes 20 seconds apart, numbered 0 to 50, are one more than the log keeps, so number 0
    // drops out.
    for (int i = 0; i < 51; ++i)
        at(i * 20, QStringLiteral("a"), QString::number(i));
    ASSERT_EQ(log.changes().size(), 50);
    EXPECT_EQ(log.changes().first().summary, QStringLiteral("1"));
    EXPECT_EQ(log.changes().last().summary, QStringLiteral("50"));
    EXPECT_EQ(log.shownID(), log.changes().last().id);
}

TEST_F(AgentChangesTest, BurstIsOneClientsRunWithGapsOfAtMostTenSeconds)
{
    at(0, "a", "one");
    at(8, "a", "two");
    at(16, "a", "three");
    EXPECT_EQ(burst(), QStringList({"one", "two", "three"}));
    // 26 minus 16 is exactly ten and still joins the run. The next gap, from 26 to 36.5, is 10.5
    // and starts a new one.
    at(26, "a", "exactly ten later");
    EXPECT_EQ(burst().size(), 4);
    at(36.5, "a", "after a pause");
    EXPECT_EQ(burst(), QStringList({"after a pause"}));
    at(37, "b", "other client");
    // Only 1.5 seconds after the client's own last change, but the other client's change in
    // between has ended the run.
    at(38, "a", "back");
    EXPECT_EQ(burst(), QStringList({"back"}));
}

TEST_F(AgentChangesTest, UndoneChangesStayInTheRunButOutOfTheBurst)
{
    at(0, "a", "one");
    at(5, "a", "two");
    at(9, "a", "three");
    ASSERT_TRUE(log.undo(log.changes()[1].id));
    EXPECT_EQ(burst(), QStringList({"one", "three"}));
    // With the newest change undone, the burst still shows what is left of its run.
    ASSERT_TRUE(log.undo(log.changes()[2].id));
    EXPECT_EQ(burst(), QStringList({"one"}));
}

TEST_F(AgentChangesTest, UndoingTheBurstRunsRevertsNewestFirstAndHidesTheStrip)
{
    at(0, "a", "one");
    at(1, "a", "without revert", false);
    at(2, "a", "two");
    // One change without a revert doesn't stop the burst from being undone; it is passed over.
    EXPECT_TRUE(log.burstCanUndo());
    log.undoBurst();
    // Newest first, so a change is taken back before the older ones it may build on.
    EXPECT_EQ(reverted, QStringList({"two", "one"}));
    EXPECT_FALSE(log.shownID());
    EXPECT_TRUE(log.burst().isEmpty());
    // Each revert runs once, however often it is asked for.
    EXPECT_FALSE(log.undo(log.changes().first().id));
    EXPECT_EQ(reverted.size(), 2);
}

TEST_F(AgentChangesTest, UndoLastTakesTheClientsNewestUndoableChange)
{
    at(0, "a", "first of a");
    at(1, "a", "second of a");
    at(2, "a", "hand-off", false);
    at(3, "b", "of b");
    const auto undone = log.undoLast("a");
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->change.summary, QStringLiteral("second of a"));
    // The result shows the change as it was before the undo marked it.
    EXPECT_FALSE(undone->change.isUndone);
    EXPECT_EQ(log.undoLast("a")->change.summary, QStringLiteral("first of a"));
    // What is left under this name is undone already or has no revert.
    EXPECT_FALSE(log.undoLast("a"));
    EXPECT_EQ(reverted, QStringList({"second of a", "first of a"}));
}

TEST_F(AgentChangesTest, RefusedRevertSettlesTheChange)
{
    at(0, "a", "earlier");
    // A revert that returns a text has refused; an empty result means it went through.
    log.record("a", "edited later by the user", [] { return std::optional<QString>(QStringLiteral("no")); });
    const auto refused = log.undoLast("a");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->refusal, QStringLiteral("no"));
    // Refused is not undone, yet the change can't be tried again. Otherwise it would block the
    // earlier ones for good.
    EXPECT_FALSE(log.changes().last().isUndone);
    EXPECT_FALSE(log.changes().last().canUndo());
    EXPECT_EQ(log.undoLast("a")->change.summary, QStringLiteral("earlier"));
}

TEST(AgentChangesTimer, StripHidesAfterTheQuietPeriodAndEachChangeRestartsIt)
{
    AgentChanges log([] { return QDateTime::currentDateTimeUtc(); }, 150ms);
    QSignalSpy shown(&log, &AgentChanges::shownIDChanged);
    log.record("a", "one", {});
    // A second change before the strip hides restarts the quiet period, so the
    // strip is still shown when the first period would long have ended. Timers
    // fire in the order they fall due, however late the loop runs.
    QTimer::singleShot(100ms, Qt::PreciseTimer, &log, [&] { log.record("a", "two", {}); });
    // Empty until the check has run, so the wait below can't end before it.
    std::optional<bool> shownAfterTheFirstPeriod;
    // The strip would have hidden at 150 ms. The change at 100 ms moves that to 250 ms, so at 200
    // ms it must still show.
    QTimer::singleShot(200ms, Qt::PreciseTimer, &log, [&] { shownAfterTheFirstPeriod = log.shownID().has_value(); });
    ASSERT_TRUE(waitUntil([&] { return shownAfterTheFirstPeriod && !log.shownID(); }));
    EXPECT_TRUE(*shownAfterTheFirstPeriod);
    EXPECT_TRUE(log.burst().isEmpty());
    log.record("a", "three", {});
    log.show(std::nullopt);
    EXPECT_FALSE(log.shownID());
    // Three records, the timed hiding and the explicit one make five signals.
    EXPECT_EQ(shown.count(), 5);
}

} // namespace
