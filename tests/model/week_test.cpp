/*
 * Checks that a week starts on the right local midnight, holds seven days, shifts by whole weeks
 * and is labelled in the calendar's language. A Calendar made of a zone, a locale and sometimes a
 * first weekday goes into each Week, and results are compared with local times built for the same
 * zone. Dates around clock changes, month ends and the new year are chosen because fixed 24-hour
 * steps or plain day arithmetic would go wrong there.
 */
#include "model/week.h"

#include "platform/date_template_formatter.h"
#include "support/case_name.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace {

using namespace zones;

using namespace Qt::StringLiterals;

struct WeekStartCase {
    const char* name;
    QDate date;
    // Counted from Sunday as 1, so 2 is Monday and 7 is Saturday.
    int firstWeekday;
    QDate start;
};

class WeekStart : public testing::TestWithParam<WeekStartCase> {};

TEST_P(WeekStart, IsTheFirstWeekdayOnOrBeforeTheDate)
{
    const WeekStartCase& c = GetParam();
    const Calendar calendar(berlin, "de_DE", c.firstWeekday);
    // The time of 15:20 shows that the week drops the time of day and doesn't just step back whole
    // days.
    const Week week(localTime(berlin, c.date.year(), c.date.month(), c.date.day(), 15, 20), calendar);
    const QDateTime start = localTime(berlin, c.start.year(), c.start.month(), c.start.day());
    EXPECT_EQ(week.start(), start);
    ASSERT_EQ(week.days().size(), 7);
    EXPECT_EQ(week.days().first(), start);
}

// The start lies zero to six days back. With Monday first, Sunday 9 March goes back six days to 3
// March; with Sunday first it is its own start.
INSTANTIATE_TEST_SUITE_P(Dates, WeekStart,
                         testing::Values(
                             // 9 March 2025 is a Sunday.
                             WeekStartCase{"SundayWithMondayFirst", QDate(2025, 3, 9), 2, QDate(2025, 3, 3)},
                             WeekStartCase{"SundayWithSundayFirst", QDate(2025, 3, 9), 1, QDate(2025, 3, 9)},
                             WeekStartCase{"MondayWithMondayFirst", QDate(2025, 3, 3), 2, QDate(2025, 3, 3)},
                             WeekStartCase{"SaturdayWithSundayFirst", QDate(2025, 3, 8), 1, QDate(2025, 3, 2)},
                             WeekStartCase{"SaturdayFirst", QDate(2025, 3, 7), 7, QDate(2025, 3, 1)},
                             WeekStartCase{"AcrossTheYear", QDate(2026, 1, 2), 2, QDate(2025, 12, 29)}),
                         CaseName());

// The weeks start on Sunday, the day the clocks change, so six days of each week
// lie after the change.
struct DaylightSavingCase {
    const char* name;
    const char* zone;
    QDate changeDay;
};

class WeekAcrossDaylightSaving : public testing::TestWithParam<DaylightSavingCase> {};

TEST_P(WeekAcrossDaylightSaving, KeepsEveryDayAtLocalMidnight)
{
    const DaylightSavingCase& c = GetParam();
    const Calendar calendar(c.zone, "en_US", 1);
    const QTimeZone zone(c.zone);
    // Noon on the Wednesday after the change, so the start has to be found by stepping back across
    // the clock change.
    const Week week(QDateTime(c.changeDay.addDays(3), QTime(12, 0), zone), calendar);
    ASSERT_EQ(week.days().size(), 7);
    const QDate first = week.start().toTimeZone(zone).date();
    // Adding 24 hours to Sunday's midnight would give Monday 01:00 in spring and Sunday 23:00 in
    // autumn. The checks on both time and date catch either slip.
    for (int i = 0; i < 7; ++i) {
        const QDateTime local = week.days()[i].toTimeZone(zone);
        EXPECT_EQ(local.time(), QTime(0, 0)) << i;
        EXPECT_EQ(local.date(), first.addDays(i)) << i;
    }
    EXPECT_EQ(first, c.changeDay);
}

INSTANTIATE_TEST_SUITE_P(Zones, WeekAcrossDaylightSaving,
                         testing::Values(DaylightSavingCase{"BerlinSpring", berlin, QDate(2025, 3, 30)},
                                         DaylightSavingCase{"BerlinAutumn", berlin, QDate(2025, 10, 26)},
                                         DaylightSavingCase{"NewYorkSpring", newYork, QDate(2025, 3, 9)},
                                         DaylightSavingCase{"NewYorkAutumn", newYork, QDate(2025, 11, 2)}),
                         CaseName());

TEST(Week, ShiftsByWholeWeeks)
{
    // No first weekday is given, so it comes from the locale: Sunday for en_US. 31 December 2025
    // is a Wednesday in the week of 28 December, hence 21 December and 4 January as its
    // neighbours.
    const Calendar calendar(newYork, "en_US");
    const Week week(localTime(newYork, 2025, 12, 31, 18), calendar);
    EXPECT_EQ(week.shifted(0, calendar), week);
    EXPECT_EQ(week.shifted(-1, calendar).start(), localTime(newYork, 2025, 12, 21));
    EXPECT_EQ(week.shifted(1, calendar).start(), localTime(newYork, 2026, 1, 4));
    EXPECT_EQ(week.shifted(1, calendar).shifted(-1, calendar), week);
    EXPECT_NE(week.shifted(1, calendar), week);
}

TEST(Week, ShiftsAcrossDaylightSavingToMidnight)
{
    const Calendar calendar(berlin, "de_DE");
    const Week week(localTime(berlin, 2025, 3, 26), calendar);
    // The week starts on Monday 24 March and the clocks go forward on the 30th, so adding 7 times
    // 24 hours would land at 01:00.
    EXPECT_EQ(week.shifted(1, calendar).start(), localTime(berlin, 2025, 3, 31));
    // 31 weeks are 217 days, from 24 March to 27 October, the day after the clocks go back.
    EXPECT_EQ(week.shifted(31, calendar).start(), localTime(berlin, 2025, 10, 27));
}

struct RangeLabelCase {
    const char* name;
    const char* locale;
    QDate date;
    QString expected;
};

class RangeLabel : public testing::TestWithParam<RangeLabelCase> {};

TEST_P(RangeLabel, NamesTheMonthOnceOrTwice)
{
    const RangeLabelCase& c = GetParam();
    const Calendar calendar(newYork, c.locale);
    const Week week(localTime(newYork, c.date.year(), c.date.month(), c.date.day(), 12), calendar);
    EXPECT_EQ(week.rangeLabel(calendar), c.expected);
}

// The second month appears only when it differs from the first. The locale sets the order of day
// and month as well as the first weekday, so 2 April 2025 falls in a week from 30 March in en_US
// but from 31 March in de_DE. No year is shown, even across the new year.
INSTANTIATE_TEST_SUITE_P(
    Weeks, RangeLabel,
    testing::Values(RangeLabelCase{"WithinOneMonth", "en_US", QDate(2024, 3, 5), u"MAR 3 \u2013 9"_s},
                    RangeLabelCase{"AcrossTwoMonths", "en_US", QDate(2025, 4, 2), u"MAR 30 \u2013 APR 5"_s},
                    RangeLabelCase{"AcrossTheYear", "en_US", QDate(2025, 12, 31), u"DEC 28 \u2013 JAN 3"_s},
                    RangeLabelCase{"DayFirstLocale", "en_GB", QDate(2025, 3, 5), u"3 MAR \u2013 9"_s},
                    RangeLabelCase{"GermanAcrossMonths", "de_DE", QDate(2025, 4, 2),
                                   u"31. M\u00C4RZ \u2013 6. APR."_s}),
    CaseName());

TEST(Week, DayKeyIsTheDeviceDayInAFixedForm)
{
    const DateTemplateFormatter& dayKey = Week::dayKeyFormatter();
    EXPECT_EQ(dayKey.pattern(), QStringLiteral("yyyy-MM-dd"));
    const std::optional<QDateTime> day = dayKey.parse(QStringLiteral("2026-03-05"));
    ASSERT_TRUE(day);
    // The key is read in the device's own calendar, so the expected values come from that calendar
    // and hold in whatever zone the test runs.
    const Calendar device = Calendar::current();
    EXPECT_EQ(*day, device.startOfDay(*day));
    EXPECT_EQ(device.month(*day), 3);
    EXPECT_EQ(device.dayOfMonth(*day), 5);
    // Formatting the parsed day gives the same key back, so a day survives the trip through text.
    EXPECT_EQ(dayKey.format(*day), QStringLiteral("2026-03-05"));
}

TEST(Week, FormatsWeekdaysInTheCalendarsLocale)
{
    // A Berlin zone with an English locale shows that the names follow the locale. The zone
    // matters too: midnight on 5 March in Berlin is still 4 March in UTC, which would read "4
    // Wed".
    const Calendar calendar(berlin, "en_US");
    EXPECT_EQ(Week::weekdayDayFormatter(calendar).format(localTime(berlin, 2026, 3, 5)), QStringLiteral("5 Thu"));
    EXPECT_EQ(Week::weekdayFormatter(calendar).format(localTime(berlin, 2026, 3, 5)), QStringLiteral("Thu"));
}

} // namespace
