#include "platform/date_template_formatter.h"

#include "support/case_name.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace {

using namespace zones;

struct TemplateCase {
    const char* name;
    const char* dateTemplate;
    const char* locale;
    const char* pattern;
    const char* text; // for 5 March 2026, a Thursday
};

class LocalizedTemplate : public testing::TestWithParam<TemplateCase> {};

TEST_P(LocalizedTemplate, FollowsTheLocalesOrderOfFields)
{
    const TemplateCase& c = GetParam();
    const DateTemplateFormatter& formatter = DateTemplateFormatter::localized(c.dateTemplate, c.locale, berlin);
    EXPECT_EQ(formatter.pattern(), QString::fromUtf8(c.pattern));
    EXPECT_EQ(formatter.format(localTime(berlin, 2026, 3, 5, 12)), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Locales, LocalizedTemplate,
                         testing::Values(TemplateCase{"MonthDayUS", "MMMd", "en_US", "MMM d", "Mar 5"},
                                         TemplateCase{"MonthDayGB", "MMMd", "en_GB", "d MMM", "5 Mar"},
                                         TemplateCase{"MonthDayDE", "MMMd", "de_DE", "d. MMM", "5. März"},
                                         TemplateCase{"DayNumber", "d", "en_US", "d", "5"},
                                         TemplateCase{"WeekdayDayGB", "EEEd", "en_GB", "EEE d", "Thu 5"},
                                         TemplateCase{"WeekdayDE", "EEE", "de_DE", "ccc", "Do"}),
                         CaseName());

TEST(DateTemplateFormatter, WritesTheDayOfItsOwnTimeZone)
{
    const QDateTime instant(QDate(2026, 3, 6), QTime(3, 0), Qt::UTC);
    EXPECT_EQ(DateTemplateFormatter::localized("MMMd", "en_US", newYork).format(instant), QStringLiteral("Mar 5"));
    EXPECT_EQ(DateTemplateFormatter::localized("MMMd", "en_US", berlin).format(instant), QStringLiteral("Mar 6"));
}

TEST(DateTemplateFormatter, FixedPatternReadsBackTheStartOfTheDay)
{
    const DateTemplateFormatter& dayKey = DateTemplateFormatter::fixed("yyyy-MM-dd", "en_US_POSIX", berlin);
    EXPECT_EQ(dayKey.format(localTime(berlin, 2026, 3, 5, 23, 30)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(dayKey.parse(QStringLiteral("2026-03-05")), localTime(berlin, 2026, 3, 5));
}

TEST(DateTemplateFormatter, FixedPatternReadsADayWithoutMidnightFromItsFirstHour)
{
    const DateTemplateFormatter& dayKey = DateTemplateFormatter::fixed("yyyy-MM-dd", "en_US_POSIX", saoPaulo);
    EXPECT_EQ(dayKey.parse(QStringLiteral("2018-11-04")), localTime(saoPaulo, 2018, 11, 4, 1));
}

class FixedPatternRefuses : public testing::TestWithParam<const char*> {};

TEST_P(FixedPatternRefuses, TextsItWouldNotWrite)
{
    const DateTemplateFormatter& dayKey = DateTemplateFormatter::fixed("yyyy-MM-dd", "en_US_POSIX", berlin);
    EXPECT_EQ(dayKey.parse(QString::fromUtf8(GetParam())), std::nullopt) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Texts, FixedPatternRefuses,
                         testing::Values("", "2026-02-31", "2026-13-01", "2026-3-5", " 2026-03-05", "2026-03-05 ",
                                         "2026-03-05T00:00", "05.03.2026", "tomorrow"));

} // namespace
