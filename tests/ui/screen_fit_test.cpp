/*
 * Checks how a window's outer rectangle is fitted into the free part of a screen: it is first cut
 * to the room's size, then moved no further than needed.
 */
#include "ui/screen_fit.h"

#include <gtest/gtest.h>

namespace {

// The room a 1600×1000 screen leaves under a 32-point panel at its top.
const QRect room(0, 32, 1600, 968);

TEST(ScreenFit, AWindowWithItsFrameIsCutAndMovedTheLeastIntoTheRoom)
{
    // The room ends at 32 + 968 = 1000. A window from 420 with height 599 would end at 1019, so it
    // moves up 19, to 401.
    const struct {
        const char* name;
        QRect outer;
        QRect expected;
    } cases[] = {
        {"inside stays", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"taller than the room by its title bar", QRect(0, 32, 1400, 993), QRect(0, 32, 1400, 968)},
        {"past the bottom moves up", QRect(300, 420, 760, 599), QRect(300, 401, 760, 599)},
        {"above the room moves down", QRect(300, 0, 760, 500), QRect(300, 32, 760, 500)},
        {"past the right and left edges", QRect(1200, 100, 600, 400), QRect(1000, 100, 600, 400)},
        {"wider and taller than the room", QRect(-50, -20, 2000, 1200), QRect(0, 32, 1600, 968)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenFit::fitted(c.outer, room), c.expected);
    }
}

} // namespace
