#include "model/due_display.h"

#include "model/short_month_day.h"
#include "platform/calendar.h"
#include "support/case_name.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace {

using namespace zones;

using namespace Qt::StringLiterals;

struct DueCase {
    const char* name;
    const char* zone;
    QDateTime now;
    QDateTime due;
    QString text;
    DueUrgency urgency;
};

class DueDisplayText : public testing::TestWithParam<DueCase> {};

TEST_P(DueDisplayText, CountsCalendarDays)
{
    const DueCase& c = GetParam();
    const std::optional<DueDisplay> display = dueDisplay(c.due, c.now, Calendar(c.zone, "de_DE"));
    ASSERT_TRUE(display);
    EXPECT_EQ(*display, (DueDisplay{c.text, c.urgency})) << display->text.toStdString();
}

const QDateTime morning = localTime(berlin, 2026, 3, 5, 10);

INSTANTIATE_TEST_SUITE_P(
    Days, DueDisplayText,
    testing::Values(
        DueCase{"ThreeDaysLate", berlin, morning, localTime(berlin, 2026, 3, 2, 12), u"Mar 2 \u00B7 3d late"_s,
                DueUrgency::overdue},
        DueCase{"LastMinuteOfYesterday", berlin, morning, localTime(berlin, 2026, 3, 4, 23, 59),
                u"Mar 4 \u00B7 1d late"_s, DueUrgency::overdue},
        DueCase{"MidnightToday", berlin, morning, localTime(berlin, 2026, 3, 5), "Today", DueUrgency::today},
        DueCase{"HourAlreadyPast", berlin, morning, localTime(berlin, 2026, 3, 5, 9), "Today", DueUrgency::today},
        DueCase{"LateToday", berlin, morning, localTime(berlin, 2026, 3, 5, 23, 59), "Today", DueUrgency::today},
        DueCase{"Tomorrow", berlin, morning, localTime(berlin, 2026, 3, 6), u"Mar 6 \u00B7 1d"_s, DueUrgency::soon},
        DueCase{"FourDaysAhead", berlin, morning, localTime(berlin, 2026, 3, 9, 8), u"Mar 9 \u00B7 4d"_s,
                DueUrgency::soon},
        DueCase{"FiveDaysAhead", berlin, morning, localTime(berlin, 2026, 3, 10), "Mar 10", DueUrgency::normal},
        DueCase{"WeekAhead", berlin, morning, localTime(berlin, 2026, 3, 12), "Mar 12", DueUrgency::normal},
        DueCase{"AcrossDaylightSaving", berlin, localTime(berlin, 2026, 3, 28, 23),
                localTime(berlin, 2026, 3, 30, 0, 30), u"Mar 30 \u00B7 2d"_s, DueUrgency::soon},
        // Late evening in New York is already the next day in UTC: the local day counts.
        DueCase{"LocalDayNotUtcDay", newYork, localTime(newYork, 2026, 3, 5, 22), localTime(newYork, 2026, 3, 5, 8),
                "Today", DueUrgency::today},
        DueCase{"LabelInLocalDay", newYork, localTime(newYork, 2026, 3, 5, 12), localTime(newYork, 2026, 3, 6, 21),
                u"Mar 6 \u00B7 1d"_s, DueUrgency::soon}),
    CaseName());

TEST(DueDisplay, IsNoneWithoutADueDate)
{
    EXPECT_EQ(dueDisplay(std::nullopt, morning, Calendar(berlin, "de_DE")), std::nullopt);
}

TEST(ShortMonthDay, IsEnglishWhateverTheLocale)
{
    const Calendar german(berlin, "de_DE");
    EXPECT_EQ(shortMonthDay(localTime(berlin, 2025, 12, 9, 18), german), QStringLiteral("Dec 9"));
    EXPECT_EQ(shortMonthDay(localTime(berlin, 2026, 3, 5), german), QStringLiteral("Mar 5"));
    EXPECT_EQ(shortMonthDay(localTime(berlin, 2026, 5, 1), german), QStringLiteral("May 1"));
}

TEST(ShortMonthDay, TakesTheDayOfTheCalendarsZone)
{
    const QDateTime instant(QDate(2026, 1, 1), QTime(3, 0), Qt::UTC);
    EXPECT_EQ(shortMonthDay(instant, Calendar(newYork, "en_US")), QStringLiteral("Dec 31"));
    EXPECT_EQ(shortMonthDay(instant, Calendar(berlin, "en_US")), QStringLiteral("Jan 1"));
}

TEST(ShortMonthDay, IsEmptyWithoutAMonthItCanName)
{
    EXPECT_EQ(shortMonthDay(QDateTime(), Calendar(berlin, "de_DE")), QString());
    // 1 September 2026 falls in Elul, the thirteenth month of the Hebrew calendar.
    const Calendar hebrew(berlin, "he_IL@calendar=hebrew");
    ASSERT_EQ(hebrew.month(localTime(berlin, 2026, 9, 1, 12)), 13);
    EXPECT_EQ(shortMonthDay(localTime(berlin, 2026, 9, 1, 12), hebrew), QString());
}

} // namespace
