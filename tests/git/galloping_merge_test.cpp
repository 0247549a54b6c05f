/*
 * Merges pairs of random sorted runs with gallopingMerge and expects what std::merge gives, item
 * for item. Only the key decides the order, while the second half of an item records where it came
 * from, so the comparison also catches equal keys that changed places. The shapes go from empty
 * runs through very uneven ones to runs of a single repeated key.
 */
#include "git/galloping_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using Item = std::pair<int, int>; // key, then where it came from

// Two sorted runs of keys drawn from `keys` values, each item marked with
// its run and place, so a merge that puts equal keys the wrong way round
// shows.
std::pair<std::vector<Item>, std::vector<Item>> runs(std::mt19937& dice, int size1, int size2, int keys)
{
    // Both bounds are included, so `keys` must be at least 1; with 1 every key is 0 and the whole
    // merge consists of ties.
    std::uniform_int_distribution<int> key(0, keys - 1);
    std::vector<Item> first;
    std::vector<Item> second;
    for (int i = 0; i < size1; ++i)
        first.push_back({key(dice), i});
    // Marks from 100'000 up can't meet those of the first run, which end below 2000 here.
    for (int i = 0; i < size2; ++i)
        second.push_back({key(dice), 100'000 + i});
    const auto byKey = [](const Item& a, const Item& b) { return a.first < b.first; };
    std::ranges::stable_sort(first, byKey);
    std::ranges::stable_sort(second, byKey);
    return {first, second};
}

TEST(GallopingMergeTest, MergesAsTheStandardMergeDoesEqualKeysIncluded)
{
    const struct {
        int size1;
        int size2;
        int keys;
    } shapes[] = {
        {0, 0, 1},        {0, 5, 3},     {5, 0, 3},        {1, 1, 1},       {2000, 3, 50000},
        {3, 2000, 50000}, {500, 500, 4}, {500, 500, 1000}, {1000, 1000, 1}, {40, 7, 10},
    };
    // The fixed seed draws the same runs each time, so a failing round can be repeated.
    std::mt19937 dice(7);
    const auto byKey = [](const Item& a, const Item& b) { return a.first < b.first; };
    for (const auto& shape : shapes) {
        for (int round = 0; round < 20; ++round) {
            const auto [first, second] = runs(dice, shape.size1, shape.size2, shape.keys);
            std::vector<Item> expected(first.size() + second.size());
            std::merge(first.begin(), first.end(), second.begin(), second.end(), expected.begin(), byKey);
            std::vector<Item> merged(expected.size());
            const auto end =
                gallopingMerge(first.begin(), first.end(), second.begin(), second.end(), merged.begin(), byKey);

            EXPECT_EQ(end, merged.end());
            ASSERT_EQ(merged, expected) << shape.size1 << " and " << shape.size2 << " items of " << shape.keys
                                        << " keys, round " << round;
        }
    }
}

} // namespace
