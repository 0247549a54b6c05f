#include "terminal/terminal_clusters.h"
#include "terminal/terminal_styles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A pen written in before gets its style again without the table being asked;
// once the table freed that style and gave its index to another, the pen
// gets its own style back, not the other's.
TEST(TerminalStylesPen, KeepsItsColourAfterItsStyleWasFreed)
{
    const std::unique_ptr<VTerm, void (*)(VTerm*)> vterm(vterm_new(4, 20), &vterm_free);
    TerminalStyles styles(vterm_obtain_state(vterm.get()));
    const auto foreground = [&styles](std::uint8_t index) {
        VTermValue value{};
        vterm_color_indexed(&value.color, index);
        styles.setPen(VTERM_ATTR_FOREGROUND, value);
        return styles.at(styles.pen().written).foregroundIndex;
    };
    ASSERT_EQ(foreground(1), 1);
    ASSERT_EQ(foreground(4), 4);
    styles.collect(styles.unused());
    // A new colour takes a freed index first.
    EXPECT_EQ(foreground(2), 2);
    EXPECT_EQ(foreground(1), 1);
    EXPECT_EQ(foreground(4), 4);
}

// A collection that leaves few values, as a reset with the scrollback erased
// does, gives back the room of all past the last one kept; the one kept is
// found where it was, and a new value takes a freed index below it.
TEST(TerminalTable, GivesBackTheRoomPastTheLastValueKept)
{
    TerminalClusters clusters({}, 1 << 24, 16);
    const auto cluster = [](int number) { return std::u32string(1, U'a') + char32_t(0x300 + number % 100) + char32_t(number); };
    for (int number = 1; number <= 1000; ++number)
        ASSERT_EQ(clusters.index(cluster(number)), std::uint32_t(number));
    TerminalClusters::Used used = clusters.unused();
    used[5] = 1;
    clusters.collect(used);
    EXPECT_EQ(clusters.size(), 6u);
    EXPECT_EQ(clusters.at(5), cluster(5));
    EXPECT_EQ(clusters.index(cluster(5)), 5u);
    EXPECT_LT(clusters.index(cluster(2000)), 5u);
}

} // namespace
