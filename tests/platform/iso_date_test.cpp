#include "platform/iso_date.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct IsoCase {
    const char* name;
    QDateTime date;
    const char* seconds;
    const char* millis;
};

class IsoDateTest : public testing::TestWithParam<IsoCase> {};

TEST_P(IsoDateTest, WritesUtcWithTheZoneLetterZ)
{
    EXPECT_EQ(isoSeconds(GetParam().date), QString::fromLatin1(GetParam().seconds));
    EXPECT_EQ(isoMillis(GetParam().date), QString::fromLatin1(GetParam().millis));
}

const QDate march1(2025, 3, 1);

INSTANTIATE_TEST_SUITE_P(
    Dates, IsoDateTest,
    testing::Values(IsoCase{"fraction", QDateTime(march1, QTime(9, 30, 0, 250), Qt::UTC), "2025-03-01T09:30:00Z",
                            "2025-03-01T09:30:00.250Z"},
                    IsoCase{"wholeSecond", QDateTime(march1, QTime(9, 30, 0), Qt::UTC), "2025-03-01T09:30:00Z",
                            "2025-03-01T09:30:00.000Z"},
                    IsoCase{"secondsAreCutNotRounded", QDateTime(march1, QTime(23, 59, 59, 999), Qt::UTC),
                            "2025-03-01T23:59:59Z", "2025-03-01T23:59:59.999Z"},
                    IsoCase{"offsetBecomesUtc", QDateTime(march1, QTime(0, 30, 0, 5), QTimeZone(3600)),
                            "2025-02-28T23:30:00Z", "2025-02-28T23:30:00.005Z"},
                    IsoCase{"invalid", QDateTime(), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
