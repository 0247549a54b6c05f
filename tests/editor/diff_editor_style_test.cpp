#include "editor/diff_editor_style.h"

#include "ui/gs_font.h"

#include <gtest/gtest.h>

namespace {

// Sizes follow the text scale: 12.5 × scale rounded half away from zero,
// the gutter at three quarters of it unrounded, lines 1.55 times as tall.
TEST(DiffEditorStyle, SizesFollowTheTextScale)
{
    struct Case {
        double scale;
        double size;
        double gutter;
        double lineHeight;
    };
    for (const Case each :
         {Case{0.8, 10, 7.5, 16}, Case{1.0, 13, 9.75, 20}, Case{1.2, 15, 11.25, 23}, Case{1.5, 19, 14.25, 29}}) {
        const DiffEditorStyle style = DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), each.scale);
        EXPECT_NEAR(style.font.pointSizeF(), GSFont::platformFont(QString(), each.size).pointSizeF(), 1e-9);
        EXPECT_NEAR(style.gutterFont.pointSizeF(), GSFont::platformFont(QString(), each.gutter).pointSizeF(), 1e-9);
        EXPECT_EQ(style.lineHeight, each.lineHeight);
    }
    EXPECT_EQ(DiffEditorStyle::standard(Theme::light, Palette::lightTavrin(), 1.0),
              DiffEditorStyle::standard(Theme::light, Palette::lightTavrin(), 1.0));
    EXPECT_NE(DiffEditorStyle::standard(Theme::light, Palette::lightTavrin(), 1.0),
              DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0));
}

} // namespace
