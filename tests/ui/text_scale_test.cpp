/*
 * Checks the text scale and the fonts made from it. TextScale steps, loads and limits a factor
 * between 0.8 and 1.6, and GSFontModifier multiplies a style's size by it, from which letter and
 * line spacing follow. The scale is compared exactly because it is rounded to two decimals;
 * measured font values are compared with a tolerance.
 */
#include "ui/gs_font_modifier.h"
#include "ui/text_scale.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct StepCase {
    const char* name;
    double current;
    double delta;
    double expected;
};

class TextScaleStep : public testing::TestWithParam<StepCase> {};

TEST_P(TextScaleStep, LandsOnTheRoundedClampedScale)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(TextScale::stepped(c.current, c.delta), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextScaleStep,
                         testing::Values(StepCase{"UpFromActual", 1.0, 0.1, 1.1},
                                         StepCase{"UpToTheTop", 1.5, 0.1, 1.6},
                                         StepCase{"UpAtTheTopStays", 1.6, 0.1, 1.6},
                                         StepCase{"UpNearTheTopIsCapped", 1.55, 0.1, 1.6},
                                         StepCase{"DownToTheBottom", 0.9, -0.1, 0.8},
                                         StepCase{"DownAtTheBottomStays", 0.8, -0.1, 0.8},
                                         StepCase{"DownPastTheBottomClamps", 0.85, -0.1, 0.8},
                                         StepCase{"OffGridIsRoundedToTwoDecimals", 1.234, 0.1, 1.33}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(TextScale, RepeatedStepsWalkTheWholeRangeWithoutDrift)
{
    // Each result is the next input, so an unrounded error would add up: in doubles, 1.1 + 0.1 is
    // already slightly more than 1.2.
    double scale = TextScale::actualSize;
    const double up[] = {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.6};
    for (double expected : up) {
        scale = TextScale::stepped(scale, TextScale::step);
        EXPECT_EQ(scale, expected);
    }
    const double down[] = {1.5, 1.4, 1.3, 1.2, 1.1, 1.0, 0.9, 0.8, 0.8};
    for (double expected : down) {
        scale = TextScale::stepped(scale, -TextScale::step);
        EXPECT_EQ(scale, expected);
    }
}

TEST(TextScale, StoredScaleLoadsClampedAndZeroMeansActualSize)
{
    EXPECT_EQ(TextScale::loaded(2.0), 1.6);
    EXPECT_EQ(TextScale::loaded(0.5), 0.8);
    // Zero and NaN are not clamped to 0.8 like other low values; they give the actual size.
    EXPECT_EQ(TextScale::loaded(0.0), 1.0);
    EXPECT_EQ(TextScale::loaded(1.3), 1.3);
    EXPECT_EQ(TextScale::loaded(std::nan("")), 1.0);
}

// The two ends are not mirror images: 1.599 can still grow, but 0.801 no longer shrinks.
TEST(TextScale, StepsAreOfferedOnlyWhileTheyChangeSomething)
{
    EXPECT_TRUE(TextScale::canGrow(1.5));
    EXPECT_TRUE(TextScale::canGrow(1.599));
    EXPECT_FALSE(TextScale::canGrow(1.6));
    EXPECT_TRUE(TextScale::canShrink(0.9));
    EXPECT_FALSE(TextScale::canShrink(0.801));
    EXPECT_FALSE(TextScale::canShrink(0.8));
}

TEST(GSFontModifier, SizeAndLetterSpacingFollowTheScale)
{
    // The label style's 9.5 pixels become 9.5 * 1.2 = 11.4, and its spacing of 0.09 em becomes
    // 11.4 * 0.09 = 1.026. QFont stores letter spacing in steps of 1/64, so its own value is only
    // close to that.
    const GSFontModifier label{GSFont::label, 1.2};
    EXPECT_NEAR(label.scaledSize(), 11.4, 1e-9);
    EXPECT_NEAR(label.tracking(), 1.026, 1e-9);
    EXPECT_NEAR(label.font().letterSpacing(), 1.026, 0.02);
    EXPECT_DOUBLE_EQ(GSFont::monoReduced.size, 8.8);
    EXPECT_NEAR((GSFontModifier{GSFont::monoReduced, 1.5}.scaledSize()), 13.2, 1e-9);
}

TEST(GSFontModifier, FontsGrowInProportionToTheScale)
{
    // A style's size is in the same pixels as every other kit length.
    EXPECT_EQ(QFontInfo(GSFontModifier{GSFont::monoLarge, 1.0}.font()).pixelSize(), 13);
    // 13 * 1.6 = 20.8, which is drawn at 21 pixels.
    EXPECT_EQ(QFontInfo(GSFontModifier{GSFont::monoLarge, 1.6}.font()).pixelSize(), 21);
    for (const GSFont& style : {GSFont::small, GSFont::button, GSFont::mono, GSFont::wordmark}) {
        const QFontMetricsF small(GSFontModifier{style, 0.8}.font());
        const QFontMetricsF large(GSFontModifier{style, 1.6}.font());
        // 1.6 is twice 0.8, but heights at such small sizes do not scale exactly.
        EXPECT_NEAR(large.height() / small.height(), 2.0, 0.15) << style.face.toStdString() << " " << style.size;
    }
}

TEST(GSFontModifier, LineSpacingAddsWhatTheLineHeightAsksAndNeverLess)
{
    const double natural = GSFont::naturalLineHeight(GSFont::prose.face, 13);
    ASSERT_GT(natural, 0);
    // A line height of 1.55 asks for 13 * 1.55 = 20.15 pixels, and only what the font's natural
    // height lacks is added.
    EXPECT_NEAR((GSFontModifier{GSFont::prose, 1.0}.lineSpacing()), std::max(0.0, 13 * 1.55 - natural), 1e-9);

    GSFont tight = GSFont::prose;
    // Half the font size is less than the natural height, so the difference is negative and must
    // come out as 0.
    tight.lineHeight = 0.5;
    EXPECT_EQ((GSFontModifier{tight, 1.0}.lineSpacing()), 0.0);
    EXPECT_EQ((GSFontModifier{GSFont::body, 1.0}.lineSpacing()), 0.0);
}

TEST(GSFont, StylesDifferByEveryFieldIncludingLineHeightAndRelativeStyle)
{
    EXPECT_EQ(GSFont::body, GSFont::body);
    EXPECT_NE(GSFont::body, GSFont::bodyLines);
    // A copy that differs in this single field must already compare unequal.
    GSFont relative = GSFont::monoTiny;
    relative.relativeTo = GSFont::TextStyle::caption;
    EXPECT_NE(relative, GSFont::monoTiny);
    const GSFont plain{QStringLiteral("IBMPlexSans-Medm"), 11.5, false, 0, std::nullopt, GSFont::TextStyle::caption};
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.em, 0);
}

TEST(GSFont, UnknownFaceDrawsInTheSystemFontAtTheScaledSize)
{
    const QFont unknown = GSFontModifier{GSFont{QStringLiteral("NoSuchFace"), 12, false, 0, {}, {}}, 1.5}.font();
    EXPECT_EQ(unknown.family(), QFont().family());
    // Here 18 is the scaled size from above, 12 * 1.5; an unknown face still has to give a usable
    // height.
    EXPECT_GT(GSFont::naturalLineHeight(QStringLiteral("NoSuchFace"), 18), 0);
}

} // namespace
