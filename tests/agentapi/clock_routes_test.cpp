// The clock through the agent API: the status every clock route answers with,
// starting, stopping and logging time, and the clock's five-second rule.

#include "route_test.h"

#include "agentapi/summary_words.h"
#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

// Shared by the route tests here and by both parameterised suites further down. The member
// initialisers run after RouteTest's constructor and in order of declaration, so `kiln` must stay
// above `glaze`, which is added to it.
class ClockRoutes : public RouteTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);
    ProjectTask* glaze = addTask(*kiln, u"Glaze"_s);

    // Time moves only when a test moves `now`; nothing waits for real seconds. A run's length is
    // therefore exactly the sum of the `advance` calls since its start.
    void advance(qint64 seconds) { now = now.addSecs(seconds); }
    HTTPResponse timer() { return send(u"GET"_s, u"/v1/timer"_s); }
};

TEST_F(ClockRoutes, AnIdleClockWithNothingLoggedTodayHasThreeKeys)
{
    const HTTPResponse response = timer();
    EXPECT_EQ(response.status, 200);
    // Keys with nothing to say are left out rather than sent as null: project, task, start and
    // `minutesSoFar` appear only once a clock runs. `today` and `todayMinutes` stay even when
    // empty.
    EXPECT_EQ(response.body, R"({"running":false,"today":[],"todayMinutes":0})");
}

TEST_F(ClockRoutes, StartingOnATaskRunsTheClockOnItsProjectAndRecordsTheStart)
{
    // The body names Loom, but Glaze belongs to Kiln: the task decides and the project given
    // beside it is overruled. "glaze" also shows that names match whatever their case.
    const HTTPResponse started = post(u"/v1/timer/start"_s, R"({"task":"glaze","project":"Loom"})");
    ASSERT_EQ(started.status, 200);
    // 125 s are 2 min 5 s, so the figure rounded down and the row rounded to the nearest minute
    // both read 2 and the expected text has one number for both.
    advance(125);
    const QString id = uuidText(kiln->id());
    const QString task = uuidText(glaze->id());
    // Compared as a whole text, which also pins the sorted order of the keys. The start is given
    // in UTC: 10:00Z is 11:00 in Berlin, the local time that the log cases below count from.
    EXPECT_EQ(timer().body,
              (u"{\"minutesSoFar\":2,\"project\":\"Kiln\",\"projectId\":\""_s + id +
               u"\",\"running\":true,\"startedAt\":\"2026-03-05T10:00:00Z\",\"task\":\"Glaze\",\"taskId\":\""_s + task +
               u"\",\"today\":[{\"minutes\":2,\"project\":\"Kiln\"}],\"todayMinutes\":2}"_s)
                  .toUtf8());
    ASSERT_EQ(changes.changes().size(), 1);
    EXPECT_EQ(changes.changes().constFirst().summary, u"started the clock on Kiln for \u201CGlaze\u201D"_s);
    EXPECT_TRUE(keeper->isTicking());
}

TEST_F(ClockRoutes, StartingOnWhatRunsChangesNothingButAnotherTaskOfTheProjectStartsAnewEntry)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"task":"Glaze"})").status, 200);
    advance(60);
    // Repeating the start is answered with 200 but adds neither an entry nor a change, so an agent
    // that asks twice doesn't cut the run in two or leave a second step to undo.
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"task":"Glaze"})").status, 200);
    EXPECT_EQ(all<TimeEntry>().size(), 1);
    EXPECT_EQ(changes.changes().size(), 1);

    // Naming only the project means "no task", which differs from the running Glaze entry. The
    // clock moves to a second entry without a task ID, and the summary names Kiln on both sides.
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Kiln"})").status, 200);
    EXPECT_EQ(all<TimeEntry>().size(), 2);
    EXPECT_EQ(running()->taskID(), std::nullopt);
    EXPECT_EQ(changes.changes().constLast().summary, u"started the clock on Kiln, stopping Kiln"_s);
}

TEST_F(ClockRoutes, UndoingAStartThatStoppedAnotherProjectLetsThatOneRunOnWithTheGapCounted)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Loom"})").status, 200);
    // The pointer is kept to prove later that undo brings back this very entry and not a copy of
    // it.
    TimeEntry* loomEntry = running();
    advance(600);
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Kiln"})").status, 200);
    advance(300);

    EXPECT_EQ(object(undo()).value(u"undone"_s).toString(), u"started the clock on Kiln, stopping Loom"_s);
    EXPECT_EQ(running(), loomEntry);
    EXPECT_EQ(all<TimeEntry>().size(), 1);
    // Loom ran 600 s and Kiln 300 s. After the undo Loom counts as if never stopped, so the 300 s
    // go to it as well: 900 in all.
    EXPECT_DOUBLE_EQ(loomEntry->seconds(now), 900);
}

TEST_F(ClockRoutes, StoppingAfterFiveSecondsOrLessDropsTheEntryAndItsUndoDoesNothing)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Kiln"})").status, 200);
    // Three seconds fall under the five-second rule: stopping removes the entry and its session
    // instead of keeping a tiny run.
    advance(3);
    const HTTPResponse stopped = post(u"/v1/timer/stop"_s);
    EXPECT_EQ(stopped.body, R"({"running":false,"today":[],"todayMinutes":0})");
    EXPECT_TRUE(all<TimeEntry>().isEmpty());
    EXPECT_TRUE(all<TimeSession>().isEmpty());
    EXPECT_FALSE(keeper->isTicking());
    // The stop is still recorded as a change although its entry is gone. 3 s round to 0 min in the
    // summary.
    EXPECT_EQ(changes.changes().constLast().summary, u"stopped the clock on Kiln after 0 min"_s);

    // There is no entry left to run on, yet the undo is answered with 200 and leaves the clock
    // idle.
    EXPECT_EQ(undo().status, 200);
    EXPECT_TRUE(all<TimeEntry>().isEmpty());
    EXPECT_EQ(running(), nullptr);
}

TEST_F(ClockRoutes, StoppingAfterSixSecondsKeepsTheRunAndItsUndoRunsItOn)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Kiln"})").status, 200);
    TimeEntry* entry = running();
    // Six is the first whole second past the limit, so this run is kept and gets a session that
    // ends at the moment of the stop.
    advance(6);
    ASSERT_EQ(post(u"/v1/timer/stop"_s).status, 200);
    ASSERT_EQ(entry->liveSessions().size(), 1);
    EXPECT_EQ(entry->liveSessions().constFirst()->end(), now);

    advance(60);
    EXPECT_EQ(undo().status, 200);
    EXPECT_EQ(running(), entry);
    // Undoing the stop opens the run again from its old start: 6 s before the stop plus the 60 s
    // since make 66. The time spent stopped is counted too.
    EXPECT_DOUBLE_EQ(entry->seconds(now), 66);
}

TEST_F(ClockRoutes, TodayRowsRoundEachProjectAndTheTotalOnce)
{
    // 29 min 40 s round up to 30 and 30 min 20 s round down to 30, while the exact sum is 3600 s,
    // or 60 min. Counting the early Loom entry would make its row 80. Kiln comes first although
    // Loom started earlier and ran longer.
    addEntry(kiln, {{berlin(2026, 3, 5, 9, 0), berlin(2026, 3, 5, 9, 29).addSecs(40)}});
    addEntry(loom, {{berlin(2026, 3, 5, 8, 0), berlin(2026, 3, 5, 8, 30).addSecs(20)}});
    // Before the work day began at 05:00: not today's.
    addEntry(loom, {{berlin(2026, 3, 5, 4, 0), berlin(2026, 3, 5, 4, 50)}});
    EXPECT_EQ(timer().body,
              R"({"running":false,"today":[{"minutes":30,"project":"Kiln"},{"minutes":30,"project":"Loom"}],)"
              R"("todayMinutes":60})");
}

TEST_F(ClockRoutes, MinutesSoFarRoundDownWhileTheRowRounds)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Kiln"})").status, 200);
    // One second short of a minute is where the two figures differ: `minutesSoFar` rounds down to
    // 0, the project's row rounds to 1.
    advance(59);
    const QJsonObject status = object(timer());
    EXPECT_EQ(status.value(u"minutesSoFar"_s).toInteger(), 0);
    EXPECT_EQ(status.value(u"today"_s).toArray().at(0).toObject().value(u"minutes"_s).toInteger(), 1);
}

TEST_F(ClockRoutes, LoggingLeavesTheRunningClockAlone)
{
    ASSERT_EQ(post(u"/v1/timer/start"_s, R"({"project":"Loom"})").status, 200);
    TimeEntry* loomEntry = running();
    // Logging adds a finished entry beside the running one. The answer is the same clock status as
    // from the other routes, so `running` is still true, and for Loom.
    const HTTPResponse logged = post(u"/v1/time"_s, R"({"project":"Kiln","minutes":30})");
    ASSERT_EQ(logged.status, 200);
    EXPECT_TRUE(object(logged).value(u"running"_s).toBool());
    EXPECT_EQ(running(), loomEntry);
    ASSERT_EQ(all<TimeEntry>().size(), 2);
}

// Where logged work lands, by the day and the time of day the agent gives.
struct LogCase {
    std::string name;
    QString body;
    QDateTime start;
    QDateTime end;
};

// Each row runs on a fresh fixture with its own projects and no entries, which is why the test can
// expect exactly one session.
class LoggedTime : public ClockRoutes, public testing::WithParamInterface<LogCase> {};

TEST_P(LoggedTime, LandsWhereTheDayAndTimeSay)
{
    const HTTPResponse response = post(u"/v1/time"_s, GetParam().body.toUtf8());
    ASSERT_EQ(response.status, 200) << response.body.constData();
    const QList<TimeSession*> sessions = all<TimeSession>();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions.constFirst()->start(), GetParam().start);
    EXPECT_EQ(sessions.constFirst()->end(), GetParam().end);
}

// `now` is 11:00 in Berlin on 5 March. Without a day and a time the work ends now, so 30 minutes
// start at 10:30; another day without a time starts at 09:00. The day is read whatever its case
// and outer spaces. A given time is the start: 10:31 plus 30 minutes ends at 11:01.
INSTANTIATE_TEST_SUITE_P(
    ClockRoutes, LoggedTime,
    testing::Values(LogCase{"TodayEndsNow", R"({"project":"Kiln","minutes":30})", berlin(2026, 3, 5, 10, 30),
                            berlin(2026, 3, 5, 11, 0)},
                    LogCase{"AnotherDayAtNine", R"({"project":"Kiln","minutes":90,"day":" YESTERDAY"})",
                            berlin(2026, 3, 4, 9, 0), berlin(2026, 3, 4, 10, 30)},
                    LogCase{"AtWithoutLeadingZero", R"({"project":"Kiln","minutes":60,"day":"2026-03-02","at":"9:30"})",
                            berlin(2026, 3, 2, 9, 30), berlin(2026, 3, 2, 10, 30)},
                    LogCase{"AtWithAStrayPiece", R"({"project":"Kiln","minutes":60,"day":"2026-03-02","at":"x:09:30"})",
                            berlin(2026, 3, 2, 9, 30), berlin(2026, 3, 2, 10, 30)},
                    // Ends a minute from now: inside the minute allowed.
                    LogCase{"EndingWithinTheMinuteAhead", R"({"project":"Kiln","minutes":30,"at":"10:31"})",
                            berlin(2026, 3, 5, 10, 31), berlin(2026, 3, 5, 11, 1)},
                    LogCase{"AWholeDay", R"({"project":"Kiln","minutes":1440,"day":"2026-03-03","at":"0:00"})",
                            berlin(2026, 3, 3), berlin(2026, 3, 4)}),
    CaseName());

// Days and times of logged work across Berlin's changes of the clocks in 2026:
// 29 March skips 02:00–03:00, 25 October passes 02:00–03:00 twice.
struct DSTCase {
    std::string name;
    QString body;
    QDateTime start; // UTC
    qint64 seconds;
};

class LoggedAcrossDST : public ClockRoutes, public testing::WithParamInterface<DSTCase> {
protected:
    // Moves the present past the latest day in the cases, 25 October; from the usual 5 March all
    // of these days would lie ahead.
    LoggedAcrossDST() { now = berlin(2026, 11, 2, 12, 0); }
};

TEST_P(LoggedAcrossDST, KeepsTheWallClockOfTheDay)
{
    const HTTPResponse response = post(u"/v1/time"_s, GetParam().body.toUtf8());
    ASSERT_EQ(response.status, 200) << response.body.constData();
    const QList<TimeSession*> sessions = all<TimeSession>();
    ASSERT_EQ(sessions.size(), 1);
    // QDateTime compares instants, so a start kept in another time zone still equals the expected
    // UTC value.
    EXPECT_EQ(sessions.constFirst()->start(), GetParam().start);
    // Counts seconds that really passed, so a change of the clocks can't make 30 minutes longer or
    // shorter than 1800.
    EXPECT_EQ(sessions.constFirst()->start().secsTo(*sessions.constFirst()->end()), GetParam().seconds);
}

// Nine o'clock is a wall-clock time, not nine hours after midnight. On 29 March midnight is 23:00
// UTC the day before, and nine hours on would be 10:00 CEST; the expected 07:00 UTC is 09:00 CEST.
// On 25 October 09:00 is CET again, hence 08:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    ClockRoutes, LoggedAcrossDST,
    testing::Values(
        // 03:00 CEST, the first moment after the jump.
        DSTCase{"SkippedTimeGivesTheEndOfTheGap", R"({"project":"Kiln","minutes":30,"day":"2026-03-29","at":"02:30"})",
                QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC), 1800},
        DSTCase{"NineOnTheSpringDay", R"({"project":"Kiln","minutes":60,"day":"2026-03-29"})",
                QDateTime(QDate(2026, 3, 29), QTime(7, 0), Qt::UTC), 3600},
        DSTCase{"NineTheDayBeforeSpring", R"({"project":"Kiln","minutes":60,"day":"2026-03-28"})",
                QDateTime(QDate(2026, 3, 28), QTime(8, 0), Qt::UTC), 3600},
        // 02:30 CEST, the first of the two.
        DSTCase{"RepeatedTimeGivesTheFirst", R"({"project":"Kiln","minutes":30,"day":"2026-10-25","at":"2:30"})",
                QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC), 1800},
        DSTCase{"NineOnTheAutumnDay", R"({"project":"Kiln","minutes":60,"day":"2026-10-25"})",
                QDateTime(QDate(2026, 10, 25), QTime(8, 0), Qt::UTC), 3600}),
    CaseName());

TEST_F(ClockRoutes, TheDayOfALogSummaryIsItsCalendarDay)
{
    // Half past midnight lies before the work day's start at 05:00, so the work day is still 29
    // March. "yesterday" counts from the calendar day instead: it gives 29 March, not 28, in the
    // session as in the summary.
    now = berlin(2026, 3, 30, 0, 30);
    ASSERT_EQ(post(u"/v1/time"_s, R"({"project":"Kiln","minutes":15,"day":"yesterday","at":"23:00"})").status, 200);
    EXPECT_EQ(changes.changes().constLast().summary, u"logged 15 min on Kiln for Sun, Mar 29"_s);
    ASSERT_EQ(all<TimeSession>().size(), 1);
    EXPECT_EQ(all<TimeSession>().constFirst()->start(), berlin(2026, 3, 29, 23, 0));
}

// Lengths in summaries: whole minutes, halves away from zero, hours from 60 on.
struct DurationCase {
    std::string name;
    double seconds;
    QString text;
};

class DurationText : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, RoundsToWholeMinutes)
{
    EXPECT_EQ(SummaryWords::durationText(GetParam().seconds).toStdString(), GetParam().text.toStdString());
}

// Rounding comes before the split into hours: 3599 s become 60 min and so "1 h", never "60 min".
// 5370 s are 89.5 min, rounded to 90. An hour count without minutes drops the minutes part.
INSTANTIATE_TEST_SUITE_P(ClockRoutes, DurationText,
                         testing::Values(DurationCase{"UnderHalfAMinute", 29, u"0 min"_s},
                                         DurationCase{"HalfAMinute", 30, u"1 min"_s},
                                         DurationCase{"AlmostAnHour", 3599, u"1 h"_s},
                                         DurationCase{"HourAndAHalf", 5370, u"1 h 30 min"_s},
                                         DurationCase{"TwoHours", 7200, u"2 h"_s}),
                         CaseName());

} // namespace
