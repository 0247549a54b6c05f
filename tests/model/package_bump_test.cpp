/*
 * Checks versionParts, which reads major and minor from a version text, bumpBetween, which sizes
 * the step from one version to another, and largestBump, which picks the biggest of several steps.
 * Each function has a table of cases that runs through one parameterised test body. The lambda
 * that closes each table turns a case's name into the test's name, so gtest needs the names to be
 * unique within a table and made of letters, digits and underscores.
 */
#include "model/package_bump.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PartsCase {
    const char* name;
    QString version;
    VersionParts parts;
};

class VersionPartsTest : public testing::TestWithParam<PartsCase> {};

TEST_P(VersionPartsTest, ReadsMajorAndMinor)
{
    // The two numbers are compared one by one, so a failure tells which of them was misread.
    const VersionParts parts = versionParts(GetParam().version);
    EXPECT_EQ(parts.major, GetParam().parts.major);
    EXPECT_EQ(parts.minor, GetParam().parts.minor);
}

// A piece counts by the digits it begins with, and a piece that begins with none reads as 0:
// "1.2-beta" gives {1, 2}, but "1.x2" gives {1, 0}. One lower-case v is dropped beforehand, so
// "vv1.2" still has "v1" as its major piece and gives {0, 2}. Empty pieces keep their place, which
// makes the minor of "1..2" 0 and not 2. A number too large to hold reads as 0 and is not capped.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionPartsTest,
    testing::Values(PartsCase{"Plain", u"1.2.3"_s, {1, 2}}, PartsCase{"LeadingV", u"v10.20.30"_s, {10, 20}},
                    PartsCase{"OnlyOneVDropped", u"vv1.2"_s, {0, 2}}, PartsCase{"UpperCaseVKept", u"V1.2"_s, {0, 2}},
                    PartsCase{"MajorOnly", u"7"_s, {7, 0}}, PartsCase{"Empty", QString(), {0, 0}},
                    PartsCase{"EmptyPieceKept", u"1..2"_s, {1, 0}}, PartsCase{"EmptyMajor", u".5"_s, {0, 5}},
                    PartsCase{"SuffixAfterDigits", u"1.2-beta"_s, {1, 2}},
                    PartsCase{"DigitsAfterLetters", u"1.x2"_s, {1, 0}}, PartsCase{"LeadingZeros", u"007.08"_s, {7, 8}},
                    PartsCase{"LeadingSpace", u" 1.2"_s, {0, 2}},
                    // Numeric characters other than 0 to 9 stay in the run and make it no decimal number.
                    PartsCase{"OtherScriptDigit", u"\u0663.4"_s, {0, 4}}, PartsCase{"Fraction", u"1\u00bd.2"_s, {0, 2}},
                    PartsCase{"DigitWithCombiningMark", u"3.1\u20e3"_s, {3, 0}},
                    PartsCase{"TooLarge", u"99999999999999999999.1"_s, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent or empty text on either side gives no bump, just as two versions of equal rank do; the
// result alone doesn't tell these apart.
struct BetweenCase {
    const char* name;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<PackageBump> bump;
};

class BumpBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(BumpBetweenTest, SizesTheJump)
{
    EXPECT_EQ(bumpBetween(GetParam().from, GetParam().to), GetParam().bump);
}

// Pieces compare as numbers, so 1.9 to 1.10 is a minor step although the text "1.10" sorts before
// "1.9". From 1.0.0-beta to 1.0.0 neither number changes, yet a release ranks above its
// pre-release, which makes it a patch. From 2.0.0 to 1.9.0 the minor grows, but the version as a
// whole is older, so there is no bump: looking at the minors alone would report one. Build
// metadata after a plus sign doesn't rank, so +a to +b is no step either.
INSTANTIATE_TEST_SUITE_P(
    Cases, BumpBetweenTest,
    testing::Values(BetweenCase{"FromAbsent", std::nullopt, u"1.0.0"_s, std::nullopt},
                    BetweenCase{"ToAbsent", u"1.0.0"_s, std::nullopt, std::nullopt},
                    BetweenCase{"FromEmpty", QString(), u"1.0.0"_s, std::nullopt},
                    BetweenCase{"ToEmpty", u"1.0.0"_s, QString(), std::nullopt},
                    BetweenCase{"SameText", u"1.2.3"_s, u"1.2.3"_s, std::nullopt},
                    BetweenCase{"Major", u"1.4.0"_s, u"2.0.0"_s, PackageBump::major},
                    BetweenCase{"Minor", u"1.4.0"_s, u"1.5.0"_s, PackageBump::minor},
                    BetweenCase{"Patch", u"1.4.0"_s, u"1.4.3"_s, PackageBump::patch},
                    BetweenCase{"NumericMinor", u"1.9"_s, u"1.10"_s, PackageBump::minor},
                    BetweenCase{"PreRelease", u"1.0.0-beta"_s, u"1.0.0"_s, PackageBump::patch},
                    // Only a newer version is a jump that waits.
                    BetweenCase{"DowngradeOfMajorWithGrowingMinor", u"2.0.0"_s, u"1.9.0"_s, std::nullopt},
                    BetweenCase{"DowngradeOfBoth", u"2.5.0"_s, u"1.0.0"_s, std::nullopt},
                    BetweenCase{"DifferentTextsSameVersion", u"v1.2"_s, u"1.2"_s, std::nullopt},
                    BetweenCase{"OtherBuildOnly", u"1.2.3+a"_s, u"1.2.3+b"_s, std::nullopt},
                    BetweenCase{"ReleaseToItsPreRelease", u"1.2.0"_s, u"1.2.0-beta"_s, std::nullopt},
                    BetweenCase{"Unparsable", u"1.2.3"_s, u"latest"_s, std::nullopt},
                    BetweenCase{"FromNoVersionAtAll", u"latest"_s, u"1.2.3"_s, std::nullopt},
                    BetweenCase{"FromARange", u"^1.2.3"_s, u"1.3.0"_s, std::nullopt},
                    // Versions the lenient reading refuses rank by their pieces' numbers.
                    BetweenCase{"FourNumbersLastGrows", u"15.0.4795.1000"_s, u"15.0.4795.1001"_s,
                                PackageBump::patch},
                    BetweenCase{"FourNumbersMinorGrows", u"15.0.4795.1000"_s, u"15.1.0.0"_s, PackageBump::minor},
                    BetweenCase{"FourNumbersBack", u"15.0.4795.1001"_s, u"15.0.4795.1000"_s, std::nullopt},
                    BetweenCase{"ThreeToFourNumbers", u"1.2.3"_s, u"1.2.3.1"_s, PackageBump::patch},
                    BetweenCase{"FourNumbersSameValue", u"1.2.3.0"_s, u"v1.2.3"_s, std::nullopt},
                    BetweenCase{"SuffixToNextMajor", u"2.0.0rc1"_s, u"3.0.0"_s, PackageBump::major},
                    BetweenCase{"ToASuffixedMajor", u"1.9.9"_s, u"2.0.0rc1"_s, PackageBump::major},
                    BetweenCase{"SuffixOnly", u"2.0.0rc1"_s, u"2.0.0rc2"_s, std::nullopt},
                    BetweenCase{"PostReleaseMinor", u"1.0.post1"_s, u"1.1.post1"_s, PackageBump::minor},
                    BetweenCase{"PostReleaseBack", u"1.1.post1"_s, u"1.0"_s, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Absent entries in bumps are passed over, and largest is absent when nothing else is in the list.
struct LargestCase {
    const char* name;
    QList<std::optional<PackageBump>> bumps;
    std::optional<PackageBump> largest;
};

class LargestBumpTest : public testing::TestWithParam<LargestCase> {};

TEST_P(LargestBumpTest, TakesTheLargestPresent)
{
    EXPECT_EQ(largestBump(GetParam().bumps), GetParam().largest);
}

// In the last case the major stands between a patch and a minor, so taking the first or the last
// entry would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, LargestBumpTest,
    testing::Values(
        LargestCase{"Empty", {}, std::nullopt}, LargestCase{"OnlyAbsent", {std::nullopt}, std::nullopt},
        LargestCase{"Patch", {std::nullopt, PackageBump::patch}, PackageBump::patch},
        LargestCase{"MinorOverPatch", {PackageBump::patch, std::nullopt, PackageBump::minor}, PackageBump::minor},
        LargestCase{"MajorAnywhere", {PackageBump::patch, PackageBump::major, PackageBump::minor}, PackageBump::major}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
