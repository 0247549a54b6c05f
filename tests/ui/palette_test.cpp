#include "ui/accent_button.h"
#include "ui/category_hue_choice.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/section_toggle.h"
#include "ui/status_colors.h"
#include "ui/terminal_colours.h"
#include "support/contrast.h"
#include "ui/theme_preference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
    EXPECT_EQ(hex(color(Priority::high, Theme::dark, dark)), "#F18C79");
    EXPECT_EQ(hex(color(DueUrgency::overdue, Theme::dark, dark)), "#F18C79");
    EXPECT_EQ(hex(color(CIState::failed, Theme::dark, dark)), "#F18C79");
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

// Every text the screens draw reads at 4.5:1 against its ground, in both looks
// and both tints: the ink levels, accent, danger and done on every ground of
// the palette (windows, wells, columns, cards and hovered cards, panels), the
// status and category colours on the grounds that carry them, text on the
// accent, and the section toggle's fixed labels. No text the kit draws is
// large enough for the 3:1 of large text.
TEST(Palette, EveryTextReadsAgainstItsGround)
{
    struct Named {
        const char* name;
        QColor colour;
    };
    for (Theme theme : allCases<Theme>()) {
        for (Tint tint : allCases<Tint>()) {
            const Palette& p = Palette::of(theme, tint);
            const QList<Named> grounds{{"bg", p.bg},     {"sunk", p.sunk},   {"col", p.col},
                                       {"card", p.card}, {"cardh", p.cardh}, {"panel", p.panel}};
            const QList<Named> inks{{"ink", p.ink},       {"ink2", p.ink2},     {"ink3", p.ink3}, {"dim", p.dim},
                                    {"accent", p.accent}, {"danger", p.danger}, {"done", p.done}};
            QList<Named> status;
            for (Stage stage : allCases<Stage>())
                status.append({"stage", color(stage, theme, p)});
            for (Priority priority : allCases<Priority>())
                status.append({"priority", color(priority, theme, p)});
            for (NextKind kind : allCases<NextKind>())
                status.append({"next", color(kind, theme, p)});
            for (DueUrgency urgency : {DueUrgency::normal, DueUrgency::soon, DueUrgency::today, DueUrgency::overdue})
                status.append({"due", color(urgency, theme, p)});
            for (CIState state : allCases<CIState>())
                status.append({"checks", color(state, theme, p)});
            for (const CategoryHue& hue : categoryHues())
                status.append({"category", hueColor(hue, theme)});
            const auto check = [&](const Named& text, const Named& ground) {
                EXPECT_GE(contrast(text.colour, ground.colour), 4.5)
                    << text.name << " " << qPrintable(hex(text.colour)) << " on " << ground.name << " "
                    << qPrintable(hex(ground.colour)) << " in " << (theme == Theme::dark ? "dark" : "light") << " "
                    << (tint == Tint::tavrin ? "tavrin" : "graphite");
            };
            for (const Named& ground : grounds)
                for (const Named& ink : inks)
                    check(ink, ground);
            // Status words stand on windows, columns and cards, never in wells.
            const QList<Named> statusGrounds{{"bg", p.bg}, {"col", p.col}, {"card", p.card}, {"cardh", p.cardh}};
            for (const Named& ground : statusGrounds)
                for (const Named& text : status)
                    check(text, ground);
            check({"on accent", onAccentInk(theme)}, {"accent", p.accent});
            // The ink levels step away from the ground in order.
            const bool dark = theme == Theme::dark;
            EXPECT_EQ(luminance(p.ink) > luminance(p.ink2), dark);
            EXPECT_EQ(luminance(p.ink2) > luminance(p.ink3), dark);
            // Lifting colours to 4.5:1 must not merge two that the dark look
            // tells apart: the idea stage from the decide step, and graphite's
            // quietest ink from its dimmed one, greys that only lightness can
            // set apart (tavrin's differ in hue). Each pair stays a step of
            // lightness apart.
            if (dark) {
                const auto distinct = [&](const Named& a, const Named& b) {
                    EXPECT_GE(contrast(a.colour, b.colour), 1.1)
                        << a.name << " " << qPrintable(hex(a.colour)) << " and " << b.name << " "
                        << qPrintable(hex(b.colour)) << " in " << (tint == Tint::tavrin ? "tavrin" : "graphite");
                };
                distinct({"idea", color(Stage::idea, theme, p)}, {"decide", color(NextKind::decide, theme, p)});
                if (tint == Tint::graphite)
                    distinct({"ink3", p.ink3}, {"dim", p.dim});
            }
        }
    }
    const SectionToggle::Colours& toggle = SectionToggle::colours;
    EXPECT_GE(contrast(toggle.label, toggle.track), 4.5);
    EXPECT_GE(contrast(toggle.selectedLabel, toggle.selectedGround), 4.5);
    EXPECT_EQ(toggle.track.alpha(), 255) << "a translucent track's contrast depends on what lies under it";
}

// What programs colour on a terminal reads at the 3:1 of text that is not
// body copy, each of the sixteen numbered colours on the terminal's ground in
// both looks and both tints: the engine's own set made blue and black
// unreadable on the dark ground and yellow and white on the light.
TEST(Palette, TerminalColoursReadOnTheTerminalsGround)
{
    for (Theme theme : allCases<Theme>()) {
        const std::array<QColor, 16>& colours = TerminalColours::of(theme);
        for (Tint tint : allCases<Tint>()) {
            const QColor ground = Palette::of(theme, tint).panel;
            for (std::size_t i = 0; i < colours.size(); ++i)
                EXPECT_GE(contrast(colours[i], ground), 3.0)
                    << "colour " << i << " " << qPrintable(hex(colours[i])) << " on " << qPrintable(hex(ground));
        }
    }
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
    EXPECT_EQ(hex(hueColor(categoryHue(15), Theme::dark)), "#B69ECD");
    EXPECT_EQ(hex(hueColor(categoryHue(-3), Theme::light)), "#A5502A");
}

} // namespace
