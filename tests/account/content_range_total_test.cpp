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

namespace {

struct RowsCase {
    std::string name;
    QByteArray header;
    qsizetype first;
    std::optional<qsizetype> rows;
};

class ContentRangeRows : public testing::TestWithParam<RowsCase> {};

} // namespace

TEST_P(ContentRangeRows, CountsTheRowsOfARangeThatStartsWhereThePageDoes)
{
    EXPECT_EQ(contentRangeRows(GetParam().header, GetParam().first), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ContentRangeRows,
    testing::Values(RowsCase{"firstPage", "0-999/10000", 0, 1000}, RowsCase{"laterPage", "1000-1999/*", 1000, 1000},
                    RowsCase{"lastRow", "9999-9999/10000", 9999, 1}, RowsCase{"empty", "*/10000", 10000, 0},
                    RowsCase{"elsewhere", "0-999/10000", 1000, std::nullopt},
                    RowsCase{"backwards", "10-5/20", 10, std::nullopt},
                    RowsCase{"noSlash", "0-999", 0, std::nullopt}, RowsCase{"noDash", "999/1000", 999, std::nullopt},
                    RowsCase{"signed", "+0-9/10", 0, std::nullopt}, RowsCase{"noHeader", "", 0, std::nullopt},
                    RowsCase{"spaces", "0 - 9/10", 0, std::nullopt}),
    CaseName());
