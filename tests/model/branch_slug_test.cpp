#include "model/branch_slug.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

struct SlugCase {
    const char* name;
    QString text;
    QString expected;
};

class BranchSlug : public testing::TestWithParam<SlugCase> {};

TEST_P(BranchSlug, KeepsLettersAndNumbersOfAnyScript)
{
    const SlugCase& c = GetParam();
    EXPECT_EQ(branchSlug(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BranchSlug,
    testing::Values(SlugCase{"Plain", "Fix login on Safari", "fix-login-on-safari"},
                    SlugCase{"RunsAndEnds", "  --Hello,   World!!--  ", "hello-world"},
                    SlugCase{"Underscore", "fix_the-bug", "fix-the-bug"},
                    SlugCase{"Accents", u"Café menü"_s, u"café-menü"_s},
                    SlugCase{"DecomposedAccentStaysWithItsLetter", u"Cafe\u0301 x"_s, u"cafe\u0301-x"_s},
                    SlugCase{"OtherScripts", u"日本語 タスク"_s, u"日本語-タスク"_s},
                    SlugCase{"OtherDigitsAndNumbers", u"\u0663 items x\u00B2"_s, u"\u0663-items-x\u00B2"_s},
                    // Unicode's default lower-casing knows the final sigma and the dotted I.
                    SlugCase{"GreekFinalSigma", u"ΟΔΟΣ ΤΕΣΤ"_s, u"\u03BF\u03B4\u03BF\u03C2-\u03C4\u03B5\u03C3\u03C4"_s},
                    SlugCase{"DottedCapitalI", u"İstanbul"_s, u"i\u0307stanbul"_s},
                    SlugCase{"Emoji", u"🚀 launch 👍🏽"_s, "launch"}, SlugCase{"Empty", "", ""},
                    SlugCase{"NothingLeft", "?!#", ""}),
    CaseName());

TEST(BranchSlug, KeepsTheFirstSixtyCharacters)
{
    EXPECT_EQ(branchSlug(QString(80, u'A')), QString(60, u'a'));
}

TEST(BranchSlug, DropsADashThatEndsTheSixtyCharacters)
{
    // The 60th character of the joined slug is the "-" before "bc".
    EXPECT_EQ(branchSlug(QString(59, u'a') + u"   bc"_s), QString(59, u'a'));
    EXPECT_EQ(branchSlug(QString(58, u'a') + u" bc"_s), QString(58, u'a') + u"-b"_s);
}

TEST(BranchSlug, CountsUserVisibleCharactersNotCodeUnits)
{
    const QString decomposed = u"e\u0301"_s;
    EXPECT_EQ(branchSlug(decomposed.repeated(70)), decomposed.repeated(60));
    const QString surrogates = u"𝐀"_s; // a letter outside the Basic Multilingual Plane
    EXPECT_EQ(branchSlug(surrogates.repeated(70)).size(), 120);
}

} // namespace
