#include "stackview/tool_button.h"

#include "support/render_screens.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Look lookIn(Motion motion)
{
    Look look = galleryLook(Theme::dark, 1.0);
    look.motion = motion;
    return look;
}

TEST(ToolButtonMotion, TheGlyphTurnsOnlyWhileTheDesktopAllowsMotion)
{
    QWidget window;
    LookScope::set(&window, lookIn(Motion::reduced));
    auto* button = new ToolButton(u"\uf021"_s, u"Checking…"_s, &window);
    window.show();

    button->setSpinning(true);
    EXPECT_TRUE(button->isSpinning());
    EXPECT_FALSE(button->isTurning()) << "less motion: the glyph stays upright";
    EXPECT_EQ(button->angle(), 0);

    // The desktop allows motion again while the work runs: it turns.
    LookScope::set(&window, lookIn(Motion::full));
    EXPECT_TRUE(button->isTurning());
    ASSERT_TRUE(waitUntil([&] { return button->angle() > 0; }));

    // And asks for less once more: it stops, upright.
    LookScope::set(&window, lookIn(Motion::reduced));
    EXPECT_FALSE(button->isTurning());
    EXPECT_EQ(button->angle(), 0);

    button->setSpinning(false);
    LookScope::set(&window, lookIn(Motion::full));
    EXPECT_FALSE(button->isTurning()) << "nothing turns once the work is done";
}

} // namespace
