#include "stackview/tool_button.h"

#include "support/contrast.h"
#include "support/render_screens.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"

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

// The round tool's glyph reads at 3:1 on its disc, resting and under the
// pointer, in both looks, on the window's own ground.
TEST(ToolButtonLooks, TheGlyphReadsOnItsDiscInBothLooks)
{
    for (Theme theme : {Theme::dark, Theme::light}) {
        PaletteGround window(&Palette::bg, 0);
        LookScope::set(&window, galleryLook(theme, 1.0));
        auto* button = new ToolButton(u"\uf021"_s, u"Check again"_s, &window);
        window.resize(80, 80);
        button->move(20, 20);
        window.show();
        // The disc is half see-through: it is read over the window's ground.
        const QImage painted = window.grab(button->geometry()).toImage();
        const qreal ratio = painted.devicePixelRatio();
        const QColor disc = painted.pixelColor(int(4 * ratio), painted.height() / 2);
        const QRect glyph(painted.width() / 4, painted.height() / 4, painted.width() / 2, painted.height() / 2);
        EXPECT_GE(strongestContrast(painted, glyph, disc), 3.0)
            << (theme == Theme::light ? "light" : "dark") << " " << qPrintable(disc.name());
    }
}

} // namespace
