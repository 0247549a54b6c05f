#include "account/content_range_total.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct RangeCase {
    std::string name;
    std::optional<QByteArray> header;
    std::optional<qint64> total;
};

class ContentRangeTotal : public testing::TestWithParam<RangeCase> {};

} // namespace

TEST_P(ContentRangeTotal, ReadsTheTotalAfterTheLastSlash)
{
    EXPECT_EQ(contentRangeTotal(GetParam().header), GetParam().total);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ContentRangeTotal,
    testing::Values(RangeCase{"page", "0-999/1234", 1234}, RangeCase{"noRange", "*/57", 57},
                    RangeCase{"unknownTotal", "0-0/*", std::nullopt}, RangeCase{"endsInSlash", "0-9/", std::nullopt},
                    RangeCase{"noSlash", "0-9", std::nullopt}, RangeCase{"noHeader", std::nullopt, std::nullopt},
                    RangeCase{"lastSlashCounts", "a/b/100", 100}, RangeCase{"plusSign", "*/+5", 5},
                    RangeCase{"minusSign", "*/-5", -5}, RangeCase{"signAlone", "*/-", std::nullopt},
                    RangeCase{"twoSigns", "*/+-5", std::nullopt}, RangeCase{"spaceAfterSlash", "0-9/ 10", std::nullopt},
                    RangeCase{"trailingText", "0-9/10x", std::nullopt},
                    RangeCase{"largest", "*/9223372036854775807", 9'223'372'036'854'775'807},
                    RangeCase{"twentyDigits", "*/12345678901234567890", std::nullopt}),
    CaseName());
