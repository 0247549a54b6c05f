#include "terminal/terminal_styles.h"

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
