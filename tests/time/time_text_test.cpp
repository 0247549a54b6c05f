/*
 * Checks the texts TimeKeeper writes for durations and days, and how it reads a typed duration.
 * Its static functions are called directly with table rows, so no keeper, storage or running clock
 * is involved. Day labels also take a calendar and a reference time, since today and yesterday
 * depend on both.
 */
#include "platform/calendar.h"
#include "support/case_name.h"
#include "support/local_time.h"
#include "time/time_keeper.h"

#include <cmath>
#include <limits>

namespace {

using namespace Qt::StringLiterals;

struct DurationText {
    std::string name;
    double seconds;
    QString hoursMinutes;
    QString clock;
};

class DurationFormats : public testing::TestWithParam<DurationText> {};

// The two formats treat fractions differently: hours and minutes drop what is left over, the clock
// rounds to the nearest second. So 3599.9 seconds reads 0:59 in one and 01:00:00 in the other.
// Hours run past 24, and NaN or infinity reads as zero.
TEST_P(DurationFormats, WriteHoursAndMinutesAndAClock)
{
    EXPECT_EQ(TimeKeeper::formatHoursMinutes(GetParam().seconds), GetParam().hoursMinutes);
    EXPECT_EQ(TimeKeeper::formatClock(GetParam().seconds), GetParam().clock);
}

INSTANTIATE_TEST_SUITE_P(TimeText, DurationFormats,
                         testing::Values(DurationText{"Zero", 0, u"0:00"_s, u"00:00:00"_s},
                                         DurationText{"UnderAMinute", 59, u"0:00"_s, u"00:00:59"_s},
                                         DurationText{"HalfASecondRoundsUp", 59.5, u"0:00"_s, u"00:01:00"_s},
                                         DurationText{"JustUnderAnHourDropsTheFraction", 3599.9, u"0:59"_s,
                                                      u"01:00:00"_s},
                                         DurationText{"AnHour", 3600, u"1:00"_s, u"01:00:00"_s},
                                         DurationText{"HourMinuteSecond", 3661, u"1:01"_s, u"01:01:01"_s},
                                         DurationText{"HoursAreNotWrapped", 90000, u"25:00"_s, u"25:00:00"_s},
                                         DurationText{"AHundredHours", 360000, u"100:00"_s, u"100:00:00"_s},
                                         DurationText{"NotANumberReadsAsZero", std::nan(""), u"0:00"_s, u"00:00:00"_s},
                                         DurationText{"EndlessReadsAsZero", std::numeric_limits<double>::infinity(),
                                                      u"0:00"_s, u"00:00:00"_s}),
                         CaseName());

struct DurationInput {
    std::string name;
    QString text;
    std::optional<double> seconds;
};

class DurationReading : public testing::TestWithParam<DurationInput> {};

// Parts count from the right: with a colon the last is seconds, while a lone number is minutes, so
// 1:75 is 60 + 75 = 135 and 45 is 2700. An empty optional means unreadable and differs from 0,
// which 0:00 gives. Spaces and tabs at the ends are dropped; a line break there is refused.
TEST_P(DurationReading, ReadsMinutesOrClockTextsAndNothingElse)
{
    EXPECT_EQ(TimeKeeper::parseDuration(GetParam().text), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    TimeText, DurationReading,
    testing::Values(
        DurationInput{"ALoneNumberIsMinutes", u"90"_s, 5400}, DurationInput{"Minutes", u"45"_s, 2700},
        DurationInput{"MinutesAndSeconds", u"1:30"_s, 90}, DurationInput{"HoursMinutesSeconds", u"1:30:00"_s, 5400},
        DurationInput{"NoUpperBoundPerPart", u"1:75"_s, 135}, DurationInput{"BlanksAroundAreIgnored", u" \t0:00 "_s, 0},
        DurationInput{"APlusSignIsRead", u"+2"_s, 120}, DurationInput{"Empty", u""_s, std::nullopt},
        DurationInput{"EmptyPart", u"1::30"_s, std::nullopt}, DurationInput{"FourParts", u"1:2:3:4"_s, std::nullopt},
        DurationInput{"Negative", u"-5"_s, std::nullopt}, DurationInput{"Letters", u"abc"_s, std::nullopt},
        DurationInput{"Fraction", u"1.5"_s, std::nullopt}, DurationInput{"BlankInsideAPart", u"1: 30"_s, std::nullopt},
        DurationInput{"LineBreakIsNotABlank", u"5\n"_s, std::nullopt}),
    CaseName());

// Day labels compare work days, which begin at 05:00.
struct DayLabelCase {
    std::string name;
    QDateTime date;
    QDateTime reference;
    QString label;
};

class DayLabels : public testing::TestWithParam<DayLabelCase> {};

TEST_P(DayLabels, NameTheWorkDay)
{
    // Both times count by their work day, so 22:00 on 6 January is still today at 02:00 on the
    // 7th, and 04:30 on Tuesday 6 January is labelled Mon, Jan 5. On 25 October the work day
    // starts at 04:00, so 04:30 already belongs to the 25th and reads as yesterday on the 26th.
    const Calendar calendar(QString::fromLatin1(zones::berlin), u"en_US"_s, 2);
    EXPECT_EQ(TimeKeeper::dayLabel(GetParam().date, GetParam().reference, calendar), GetParam().label);
}

// Keeps the year at 2026, which the weekday in the expected label relies on.
QDateTime berlinTime(int month, int day, int hour, int minute = 0)
{
    return localTime(zones::berlin, 2026, month, day, hour, minute);
}

INSTANTIATE_TEST_SUITE_P(
    TimeText, DayLabels,
    testing::Values(
        DayLabelCase{"SameWorkDay", berlinTime(1, 6, 9), berlinTime(1, 6, 18), u"Today"_s},
        DayLabelCase{"LateEveningSeenAfterMidnight", berlinTime(1, 6, 22), berlinTime(1, 7, 2), u"Today"_s},
        DayLabelCase{"BeforeFiveIsTheDayBefore", berlinTime(1, 6, 4, 30), berlinTime(1, 6, 10), u"Yesterday"_s},
        DayLabelCase{"OlderDaysByTheirWorkDay", berlinTime(1, 6, 4, 30), berlinTime(1, 8, 10), u"Mon, Jan 5"_s},
        // Clocks go forward at 02:00 on 29 March and back at 03:00 on
        // 25 October: the work day's start is then 06:00 or 04:00.
        DayLabelCase{"YesterdayFromTheDayClocksGoForward", berlinTime(3, 28, 9), berlinTime(3, 29, 10), u"Yesterday"_s},
        DayLabelCase{"YesterdayFromTheDayClocksGoBack", berlinTime(10, 24, 9), berlinTime(10, 25, 10), u"Yesterday"_s},
        DayLabelCase{"TheDayClocksGoBackSeenTheNextDay", berlinTime(10, 25, 4, 30), berlinTime(10, 26, 10),
                     u"Yesterday"_s}),
    CaseName());

} // namespace
