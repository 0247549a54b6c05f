// The identity map keeps one place per row whatever order rows arrive in: a
// run read from the middle of a table, rows read downwards, a stray high row
// read before the dense ones, and rows at the very top of the range.

#include "platform/store/identity_map.h"
#include "store_test_entities.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

struct ArrivalCase {
    const char* name;
    std::vector<qint64> rows; // in the order they are read
};

void PrintTo(const ArrivalCase& arrival, std::ostream* out)
{
    *out << arrival.name;
}

std::vector<qint64> rowsFrom(qint64 first, qint64 last, qint64 step)
{
    std::vector<qint64> rows;
    for (qint64 row = first; step > 0 ? row <= last : row >= last; row += step)
        rows.push_back(row);
    return rows;
}

std::vector<qint64> rowsInTurn(std::initializer_list<std::vector<qint64>> parts)
{
    std::vector<qint64> rows;
    for (const auto& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

const qint64 topRow = std::numeric_limits<qint64>::max();

class IdentityMapArrivalTest : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(IdentityMapArrivalTest, EveryRowKeepsItsOneObject)
{
    IdentityMap map;
    std::map<qint64, ModelObject*> made;
    for (const qint64 row : GetParam().rows) {
        std::shared_ptr<ModelObject>& slot = map.slot(row);
        if (!slot) {
            slot = std::make_shared<Shelf>();
            made[row] = slot.get();
        }
        // Taking a slot again hands back the object already there.
        ASSERT_EQ(map.slot(row).get(), made[row]) << row;
    }
    for (const auto& [row, object] : made)
        ASSERT_EQ(map.find(row), object) << row;
    EXPECT_EQ(map.find(0), nullptr);
    EXPECT_EQ(map.find(-1), nullptr);

    qsizetype visited = 0;
    map.forEach([&visited](const ModelObject&) { ++visited; });
    EXPECT_EQ(visited, qsizetype(made.size()));

    // Taken rows are gone, and only they.
    for (const auto& [row, object] : made) {
        EXPECT_EQ(map.take(row).get(), object) << row;
        EXPECT_EQ(map.find(row), nullptr) << row;
    }
    visited = 0;
    map.forEach([&visited](const ModelObject&) { ++visited; });
    EXPECT_EQ(visited, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, IdentityMapArrivalTest,
    ::testing::Values(ArrivalCase{"fromOne", rowsFrom(1, 5000, 1)},
                      ArrivalCase{"fromTheMiddleThenTheStart", rowsInTurn({rowsFrom(40'000, 48'000, 1), rowsFrom(1, 3000, 1)})},
                      ArrivalCase{"downwards", rowsFrom(20'000, 1, -1)},
                      ArrivalCase{"strayHighRowFirst",
                                  rowsInTurn({{5'000'000'000}, rowsFrom(1, 4000, 1), {5'000'000'001, 2}})},
                      ArrivalCase{"interleavedFarApart",
                                  rowsInTurn({rowsFrom(1, 3000, 3), rowsFrom(900'000, 903'000, 3), rowsFrom(2, 3000, 3)})},
                      ArrivalCase{"topOfTheRange", {topRow, topRow - 1, 1, topRow / 4, topRow / 4 + 1, 3}}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

} // namespace
