/*
 * Checks ReferenceDate's conversion between dates and seconds counted from the start of 2001 in
 * UTC, in both directions. The tests cover known pairs, the round trip of single milliseconds,
 * rounding, and numbers too odd to be a date.
 */
#include "platform/reference_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// An offset in the text is honoured, so a date written with +01:00 is the same instant as one an
// hour earlier in UTC.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

struct SecondsCase {
    const char* date;
    double seconds;
};

class ReferenceDateSecondsTest : public testing::TestWithParam<SecondsCase> {};

TEST_P(ReferenceDateSecondsTest, CountsSecondsFromTheStartOf2001)
{
    EXPECT_DOUBLE_EQ(ReferenceDate::seconds(utc(GetParam().date)), GetParam().seconds);
    EXPECT_EQ(ReferenceDate::date(GetParam().seconds), utc(GetParam().date));
}

// For 1970 the 31 years hold 11323 days, and 11323 * 86400 = 978307200, negative because the date
// lies before the start.
INSTANTIATE_TEST_SUITE_P(Dates, ReferenceDateSecondsTest,
                         testing::Values(SecondsCase{"2001-01-01T00:00:00Z", 0},
                                         SecondsCase{"2001-01-02T00:00:00Z", 86400},
                                         SecondsCase{"2000-12-31T23:59:59.500Z", -0.5},
                                         SecondsCase{"1970-01-01T00:00:00Z", -978307200},
                                         SecondsCase{"2001-01-01T01:00:00+01:00", 0},
                                         SecondsCase{"2025-03-01T09:30:00.250Z", 762514200.25}));

TEST(ReferenceDateTest, RoundTripsEveryMillisecondExactly)
{
    // The range runs over midnight into March.
    const QDateTime start = utc("2024-02-29T23:59:58.000Z");
    for (int ms = 0; ms < 3000; ++ms) {
        const QDateTime date = start.addMSecs(ms);
        ASSERT_EQ(ReferenceDate::date(ReferenceDate::seconds(date)), date) << ms;
    }
    // Checks rounding for negative seconds too.
    const QDateTime early = utc("1903-07-04T12:00:00.001Z");
    EXPECT_EQ(ReferenceDate::date(ReferenceDate::seconds(early)), early);
}

TEST(ReferenceDateTest, GivesUtcDatesRoundedToTheNearestMillisecond)
{
    const QDateTime date = ReferenceDate::date(1.0006);
    // Needed besides the comparison below, which looks at the instant and ignores the time zone.
    EXPECT_EQ(date.timeSpec(), Qt::UTC);
    EXPECT_EQ(date, utc("2001-01-01T00:00:01.001Z"));
}

TEST(ReferenceDateTest, NumbersWithoutADateGiveAnInvalidDate)
{
    // 1e300 is finite, but far beyond any count of milliseconds a 64-bit integer holds.
    for (const double seconds : {std::nan(""), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1e300, -1e300})
        EXPECT_FALSE(ReferenceDate::date(seconds).isValid()) << seconds;
}

} // namespace
