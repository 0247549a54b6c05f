#include "model/category_hue.h"

#include <gtest/gtest.h>

namespace {

TEST(CategoryHue, TableHasTwelveHuesIdentifiedByPosition)
{
    const QList<CategoryHue>& hues = categoryHues();
    ASSERT_EQ(hues.size(), 12);
    QStringList names;
    for (qsizetype i = 0; i < hues.size(); ++i) {
        EXPECT_EQ(hues[i].id, i);
        names.append(hues[i].name);
    }
    EXPECT_EQ(names, QStringList({"Terracotta", "Teal", "Gold", "Periwinkle", "Tan", "Olive", "Amber", "Rose", "Orchid",
                                  "Green", "Steel", "Violet"}));
}

TEST(CategoryHue, KeepsItsThreeColours)
{
    const CategoryHue& periwinkle = categoryHues()[3];
    EXPECT_EQ(periwinkle.border, QColor(0x7F, 0x8F, 0xD6));
    EXPECT_EQ(periwinkle.dark, QColor(0x98, 0xA5, 0xDE));
    EXPECT_EQ(periwinkle.light, QColor(0x4A, 0x58, 0xA0));
    EXPECT_EQ(periwinkle.light.alpha(), 255);
}

TEST(CategoryHue, ClampsTheStoredIndexIntoTheTable)
{
    const QList<std::pair<int, const char*>> table = {
        {-3, "Terracotta"}, {0, "Terracotta"}, {1, "Teal"}, {11, "Violet"}, {12, "Violet"}, {1000, "Violet"},
    };
    for (const auto& [index, name] : table)
        EXPECT_EQ(categoryHue(index).name, QLatin1StringView(name)) << index;
}

} // namespace
