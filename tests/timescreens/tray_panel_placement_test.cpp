#include "timescreens/tray_panel_placement.h"

#include <gtest/gtest.h>

namespace {

// A 1600 × 1000 screen whose panel of 32 takes the top or the bottom.
TEST(TrayPanelPlacement, KeepsThePanelOnScreenAndOffItsTrayItem)
{
    struct Case {
        const char* what;
        QRect item;
        QSize panel;
        QRect room;
        QPoint expected;
    };
    const QRect belowTopPanel(0, 32, 1600, 968);
    const QRect aboveBottomPanel(0, 0, 1600, 968);
    const Case cases[] = {
        {"a tray along the top: below the item and the panel", {1400, 4, 24, 24}, {300, 400}, belowTopPanel, {1300, 32}},
        {"a tray along the bottom: above the item", {1400, 972, 24, 24}, {300, 520}, aboveBottomPanel, {1300, 448}},
        {"an item at the screen's left edge", {0, 972, 24, 24}, {300, 200}, aboveBottomPanel, {0, 768}},
        {"an item halfway down with room below", {800, 400, 24, 24}, {300, 520}, aboveBottomPanel, {800, 424}},
        {"an item halfway down, too tall for below", {800, 600, 24, 24}, {300, 520}, aboveBottomPanel, {800, 80}},
        {"taller than either side: the larger side, pushed on screen",
         {800, 300, 24, 24},
         {300, 900},
         aboveBottomPanel,
         {800, 68}},
        {"taller than the screen: from its top", {800, 300, 24, 24}, {300, 1200}, aboveBottomPanel, {800, 0}},
    };
    for (const Case& test : cases) {
        const QPoint at = TrayPanelPlacement::place(test.item, test.panel, test.room);
        EXPECT_EQ(at, test.expected) << test.what;
        const QRect panel(at, test.panel);
        if (test.panel.height() <= test.room.height()) {
            EXPECT_TRUE(test.room.contains(panel)) << test.what << ": off the screen";
        }
        if (test.panel.height() <= std::max(test.room.bottom() - test.item.bottom(), test.item.top() - test.room.top())) {
            EXPECT_FALSE(panel.intersects(test.item)) << test.what << ": over its tray item";
        }
    }
}

} // namespace
