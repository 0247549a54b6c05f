#include "platform/calendar.h"

#include "support/case_name.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace {

using namespace zones;

using Unit = Calendar::Unit;

struct StartOfDayCase {
    const char* name;
    const char* zone;
    QDateTime date;
    QDateTime expected;
};

class CalendarStartOfDay : public testing::TestWithParam<StartOfDayCase> {};

TEST_P(CalendarStartOfDay, IsLocalMidnightOrTheDaysFirstMoment)
{
    const StartOfDayCase& c = GetParam();
    const Calendar calendar(c.zone, "en_US");
    EXPECT_EQ(calendar.startOfDay(c.date), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, CalendarStartOfDay,
    testing::Values(StartOfDayCase{"Plain", berlin, localTime(berlin, 2026, 3, 5, 15, 20),
                                   localTime(berlin, 2026, 3, 5)},
                    StartOfDayCase{"DayDaylightSavingBegins", berlin, localTime(berlin, 2025, 3, 30, 15),
                                   localTime(berlin, 2025, 3, 30)},
                    StartOfDayCase{"DayDaylightSavingEnds", newYork, localTime(newYork, 2025, 11, 2, 23),
                                   localTime(newYork, 2025, 11, 2)},
                    // 03:00 UTC on 6 March is still the evening of 5 March in New York.
                    StartOfDayCase{"LocalDayBeforeUtcDay", newYork, QDateTime(QDate(2026, 3, 6), QTime(3, 0), Qt::UTC),
                                   localTime(newYork, 2026, 3, 5)},
                    StartOfDayCase{"MidnightInGapMovesForward", saoPaulo, localTime(saoPaulo, 2018, 11, 4, 12),
                                   localTime(saoPaulo, 2018, 11, 4, 1)}),
    CaseName());

TEST(Calendar, AddingDaysKeepsTheWallClockAcrossDaylightSavingChanges)
{
    const Calendar calendar(berlin, "de_DE");
    const QDateTime beforeSpring = localTime(berlin, 2025, 3, 29, 12);
    const std::optional<QDateTime> afterSpring = calendar.adding(Unit::days, 1, beforeSpring);
    ASSERT_TRUE(afterSpring);
    EXPECT_EQ(*afterSpring, localTime(berlin, 2025, 3, 30, 12));
    EXPECT_EQ(beforeSpring.secsTo(*afterSpring), 23 * 3600);

    const QDateTime beforeAutumn = localTime(berlin, 2025, 10, 26);
    const std::optional<QDateTime> afterAutumn = calendar.adding(Unit::days, 1, beforeAutumn);
    ASSERT_TRUE(afterAutumn);
    EXPECT_EQ(beforeAutumn.secsTo(*afterAutumn), 25 * 3600);

    EXPECT_EQ(calendar.adding(Unit::days, -7, localTime(berlin, 2025, 4, 2, 9)), localTime(berlin, 2025, 3, 26, 9));
}

TEST(Calendar, AddingIntoADaylightSavingGapMovesForward)
{
    const Calendar calendar(berlin, "de_DE");
    // 02:30 on 30 March 2025 does not exist in Berlin; the clock read 03:30 an hour
    // after 01:30.
    EXPECT_EQ(calendar.adding(Unit::days, 1, localTime(berlin, 2025, 3, 29, 2, 30)),
              localTime(berlin, 2025, 3, 30, 3, 30));
}

TEST(Calendar, AddingWeeksAndMonthsCarriesIntoLargerFields)
{
    const Calendar calendar(newYork, "en_US");
    EXPECT_EQ(calendar.adding(Unit::weeks, 1, localTime(newYork, 2025, 12, 28)), localTime(newYork, 2026, 1, 4));
    EXPECT_EQ(calendar.adding(Unit::weeks, -2, localTime(newYork, 2026, 1, 4)), localTime(newYork, 2025, 12, 21));
    EXPECT_EQ(calendar.adding(Unit::months, 1, localTime(newYork, 2026, 1, 31, 8)), localTime(newYork, 2026, 2, 28, 8));
    EXPECT_EQ(calendar.adding(Unit::months, -3, localTime(newYork, 2026, 2, 15)), localTime(newYork, 2025, 11, 15));
}

struct DayDifferenceCase {
    const char* name;
    QDateTime from;
    QDateTime to;
    int expected;
};

class CalendarDayDifference : public testing::TestWithParam<DayDifferenceCase> {};

TEST_P(CalendarDayDifference, CountsBetweenTheStartsOfTheDays)
{
    const DayDifferenceCase& c = GetParam();
    EXPECT_EQ(Calendar(newYork, "en_US").dayDifference(c.from, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarDayDifference,
    testing::Values(
        DayDifferenceCase{"SameDay", localTime(newYork, 2026, 3, 5, 0, 1), localTime(newYork, 2026, 3, 5, 23, 59), 0},
        DayDifferenceCase{"TwoMinutesAcrossMidnight", localTime(newYork, 2026, 3, 4, 23, 59),
                          localTime(newYork, 2026, 3, 5, 0, 1), 1},
        DayDifferenceCase{"Backwards", localTime(newYork, 2026, 3, 5, 10), localTime(newYork, 2026, 3, 2, 23), -3},
        DayDifferenceCase{"AcrossShortDay", localTime(newYork, 2025, 3, 8, 12), localTime(newYork, 2025, 3, 10, 0), 2},
        DayDifferenceCase{"AcrossLongDay", localTime(newYork, 2025, 11, 1, 23), localTime(newYork, 2025, 11, 3, 0), 2},
        DayDifferenceCase{"LocalNotUtcDays", QDateTime(QDate(2026, 3, 6), QTime(3, 0), Qt::UTC),
                          QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC), 0}),
    CaseName());

TEST(Calendar, SameDayIsTheLocalDay)
{
    const Calendar calendar(newYork, "en_US");
    const QDateTime evening = localTime(newYork, 2026, 3, 5, 22); // 03:00 UTC on 6 March
    EXPECT_TRUE(calendar.isSameDay(evening, localTime(newYork, 2026, 3, 5, 0)));
    EXPECT_FALSE(calendar.isSameDay(evening, localTime(newYork, 2026, 3, 6, 1)));
    EXPECT_FALSE(calendar.isSameDay(evening, QDateTime()));
}

TEST(Calendar, FieldsAreReadInTheCalendarsTimeZone)
{
    // 03:00 UTC on 1 January 2026 is New Year's Eve, a Wednesday, in New York.
    const QDateTime instant(QDate(2026, 1, 1), QTime(3, 0), Qt::UTC);
    const Calendar newYorkCalendar(newYork, "en_US");
    EXPECT_EQ(newYorkCalendar.year(instant), 2025);
    EXPECT_EQ(newYorkCalendar.month(instant), 12);
    EXPECT_EQ(newYorkCalendar.dayOfMonth(instant), 31);
    EXPECT_EQ(newYorkCalendar.weekday(instant), 4);

    const Calendar berlinCalendar(berlin, "de_DE");
    EXPECT_EQ(berlinCalendar.year(instant), 2026);
    EXPECT_EQ(berlinCalendar.month(instant), 1);
    EXPECT_EQ(berlinCalendar.dayOfMonth(instant), 1);
    EXPECT_EQ(berlinCalendar.weekday(instant), 5);
    EXPECT_EQ(berlinCalendar.weekday(localTime(berlin, 2026, 3, 8)), 1); // a Sunday
}

TEST(Calendar, InvalidDatesGiveNoValue)
{
    const Calendar calendar(berlin, "de_DE");
    EXPECT_FALSE(calendar.startOfDay(QDateTime()).isValid());
    EXPECT_FALSE(calendar.adding(Unit::days, 1, QDateTime()));
    EXPECT_FALSE(calendar.dayDifference(QDateTime(), localTime(berlin, 2026, 3, 5)));
    EXPECT_FALSE(calendar.month(QDateTime()));
    EXPECT_FALSE(calendar.weekday(QDateTime()));
}

TEST(Calendar, FirstWeekdayFollowsTheLocaleUnlessGiven)
{
    EXPECT_EQ(Calendar(newYork, "en_US").firstWeekday(), 1);
    EXPECT_EQ(Calendar(berlin, "de_DE").firstWeekday(), 2);
    EXPECT_EQ(Calendar(berlin, "en_GB").firstWeekday(), 2);
    EXPECT_EQ(Calendar(newYork, "en_US", 2).firstWeekday(), 2);
    EXPECT_EQ(Calendar(berlin, "de_DE", 1).firstWeekday(), 1);
}

TEST(Calendar, KeepsItsZoneAndLocaleWhenCopied)
{
    const Calendar original(berlin, "de_DE.UTF-8", 1);
    Calendar copy(newYork, "en_US");
    copy = original;
    EXPECT_EQ(copy.timeZoneId(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(copy.localeName(), QStringLiteral("de_DE"));
    EXPECT_EQ(copy.firstWeekday(), 1);
    const QDateTime instant(QDate(2026, 1, 1), QTime(3, 0), Qt::UTC);
    EXPECT_EQ(Calendar(copy).dayOfMonth(instant), 1);
}

// Calendar::current reads the locale from the environment, so these tests set it
// and put it back.
class CurrentCalendar : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : variables) {
            saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qunsetenv(name);
        }
    }
    void TearDown() override
    {
        for (qsizetype i = 0; i < saved.size(); ++i) {
            if (saved[i])
                qputenv(variables[i], *saved[i]);
            else
                qunsetenv(variables[i]);
        }
    }

    static constexpr const char* variables[] = {"LC_ALL", "LC_TIME", "LANG"};
    QList<std::optional<QByteArray>> saved;
};

TEST_F(CurrentCalendar, TakesTheLocaleForDatesFromTheEnvironment)
{
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(Calendar::current().localeName(), QStringLiteral("de_DE"));
    EXPECT_EQ(Calendar::current().firstWeekday(), 2);

    qputenv("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(Calendar::current().localeName(), QStringLiteral("en_US"));
    EXPECT_EQ(Calendar::current().firstWeekday(), 1);
}

TEST_F(CurrentCalendar, ReadsThePosixLocaleAsIcuDoes)
{
    qputenv("LANG", "C.UTF-8");
    EXPECT_EQ(Calendar::current().localeName(), QStringLiteral("en_US_POSIX"));
}

} // namespace
