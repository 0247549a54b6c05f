#include "ui/category_hue_choice.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/status_colors.h"
#include "ui/theme_preference.h"

#include <gtest/gtest.h>

namespace {

QString hex(const QColor& colour)
{
    return colour.name(QColor::HexRgb).toUpper();
}

TEST(Palette, OfGivesEachThemeAndTintItsOwnPalette)
{
    QList<Palette> seen;
    for (Theme theme : allCases<Theme>()) {
        for (Tint tint : allCases<Tint>()) {
            const Palette& palette = Palette::of(theme, tint);
            EXPECT_EQ(palette.tint, tint);
            // Dark themes draw light ink on a dark ground, light themes the reverse.
            EXPECT_EQ(palette.bg.lightnessF() < palette.ink.lightnessF(), theme == Theme::dark);
            EXPECT_FALSE(seen.contains(palette));
            seen.append(palette);
        }
    }
    EXPECT_EQ(hex(Palette::darkTavrin().bg), "#001F1F");
    EXPECT_EQ(hex(Palette::darkGraphite().panel), "#0F1011");
    EXPECT_EQ(Palette::lightGraphite().tint, Tint::graphite);
}

TEST(Palette, SwitchingTheTintInTheLightThemeKeepsAccentAndDanger)
{
    const Palette& tavrin = Palette::of(Theme::light, Tint::tavrin);
    const Palette& graphite = Palette::of(Theme::light, Tint::graphite);
    EXPECT_EQ(hex(tavrin.bg), "#E6F0EA");
    EXPECT_EQ(hex(graphite.bg), "#EDEEF0");
    EXPECT_EQ(hex(graphite.accent), "#00706F");
    EXPECT_EQ(hex(graphite.danger), "#A83A24");
    EXPECT_EQ(tavrin.accent, graphite.accent);
}

TEST(Palette, ScrimIsTheOnlyTranslucentColour)
{
    EXPECT_EQ(hex(Palette::darkTavrin().scrim), "#002C2B");
    EXPECT_NEAR(Palette::darkTavrin().scrim.alphaF(), 0.6, 0.001);
    EXPECT_NEAR(Palette::lightGraphite().scrim.alphaF(), 0.66, 0.001);
    EXPECT_EQ(hex(Palette::lightGraphite().scrim), hex(Palette::lightGraphite().sunk));
    EXPECT_EQ(Palette::lightTavrin().ink.alphaF(), 1.0f);
}

TEST(Palette, PalettesDifferingOnlyInTintAreNotEqual)
{
    Palette copy = Palette::darkTavrin();
    EXPECT_EQ(copy, Palette::darkTavrin());
    copy.tint = Tint::graphite;
    EXPECT_NE(copy, Palette::darkTavrin());
}

TEST(Look, ViewsOutsideAnyWindowDrawDarkTavrinAtActualSize)
{
    const Look look;
    EXPECT_EQ(look.palette, Palette::darkTavrin());
    EXPECT_EQ(look.theme, Theme::dark);
    EXPECT_EQ(look.textScale, 1.0);
}

TEST(ThemeTexts, RawTextsMatchExactlyAndCaseSensitively)
{
    EXPECT_EQ(fromRawText<Theme>(u"light"), Theme::light);
    EXPECT_EQ(fromRawText<Theme>(u"Light"), std::nullopt);
    EXPECT_EQ(fromRawText<Tint>(u"graphite"), Tint::graphite);
    EXPECT_EQ(fromRawText<Tint>(u"Graphite"), std::nullopt);
    EXPECT_EQ(fromRawText<ThemePreference>(u"auto"), ThemePreference::automatic);
    EXPECT_EQ(fromRawText<ThemePreference>(u"Auto"), std::nullopt);
    EXPECT_EQ(allCases<ThemePreference>(),
              (QList<ThemePreference>{ThemePreference::dark, ThemePreference::light, ThemePreference::automatic}));
}

TEST(StatusColors, HighPriorityOverdueAndFailingShareARedOnlyInTheDark)
{
    const Palette& light = Palette::lightTavrin();
    EXPECT_EQ(hex(color(Priority::high, Theme::light, light)), "#A83A22");
    EXPECT_EQ(hex(color(DueUrgency::overdue, Theme::light, light)), "#A83A22");
    EXPECT_EQ(hex(color(CIState::failed, Theme::light, light)), "#9C3620");
    const Palette& dark = Palette::darkTavrin();
    EXPECT_EQ(hex(color(Priority::high, Theme::dark, dark)), "#F0806C");
    EXPECT_EQ(hex(color(DueUrgency::overdue, Theme::dark, dark)), "#F0806C");
    EXPECT_EQ(hex(color(CIState::failed, Theme::dark, dark)), "#F0806C");
}

TEST(StatusColors, PaletteBoundColoursFollowThePalette)
{
    for (Tint tint : allCases<Tint>()) {
        EXPECT_EQ(hex(color(Priority::medium, Theme::dark, Palette::of(Theme::dark, tint))), "#00BDBD");
        EXPECT_EQ(hex(color(Priority::medium, Theme::light, Palette::of(Theme::light, tint))), "#00706F");
    }
    EXPECT_EQ(color(Stage::done, Theme::dark, Palette::darkGraphite()), Palette::darkGraphite().done);
    EXPECT_NE(color(Stage::done, Theme::dark, Palette::darkGraphite()),
              color(Stage::done, Theme::dark, Palette::darkTavrin()));
    EXPECT_EQ(color(DueUrgency::normal, Theme::light, Palette::lightTavrin()), Palette::lightTavrin().ink);
    EXPECT_EQ(color(CIState::skipped, Theme::dark, Palette::darkTavrin()), Palette::darkTavrin().dim);
    EXPECT_EQ(hex(color(CIState::running, Theme::light, Palette::lightTavrin())), "#8A5F06");
}

TEST(StatusColors, ChangedLineGroundsDependOnThemeAndTint)
{
    EXPECT_EQ(hex(removedLineBackground(Theme::dark, Tint::tavrin)), "#1D1D1A");
    EXPECT_EQ(hex(addedLineBackground(Theme::dark, Tint::graphite)), "#232927");
    EXPECT_EQ(hex(addedLineBackground(Theme::light, Tint::tavrin)), "#CBDDD0");
    EXPECT_EQ(hex(removedLineBackground(Theme::light, Tint::graphite)), "#EAD9D5");
    EXPECT_EQ(hex(color(SyntaxKind::keyword, Theme::dark)), "#C3A6FF");
    EXPECT_EQ(hex(color(SyntaxKind::tag, Theme::light)), "#2348B0");
}

struct FreeHueCase {
    QSet<int> used;
    int expected;
};

class FirstFreeHue : public testing::TestWithParam<FreeHueCase> {};

TEST_P(FirstFreeHue, TakesTheFirstUnusedHueInTableOrder)
{
    EXPECT_EQ(firstFreeCategoryHue(GetParam().used), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstFreeHue,
                         testing::Values(FreeHueCase{{}, 0}, FreeHueCase{{0, 1, 2}, 3}, FreeHueCase{{1}, 0},
                                         FreeHueCase{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0}));

TEST(CategoryHueColor, PicksTheThemesColour)
{
    EXPECT_EQ(hex(hueColor(categoryHue(15), Theme::dark)), "#AC90C6");
    EXPECT_EQ(hex(hueColor(categoryHue(-3), Theme::light)), "#A5502A");
}

} // namespace
