#include "terminal/terminal_wheel.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct CleanCase {
    const char* name;
    QString text;
    QString asSpaces;
    QString kept;
    QString asReturns;
};

const CleanCase cleanCases[] = {
    {"crLfIsOneBreak", QStringLiteral("a\r\nb"), QStringLiteral("a b"), QStringLiteral("a\nb"), QStringLiteral("a\rb")},
    {"loneCrIsOneBreak", QStringLiteral("one\rtwo"), QStringLiteral("one two"), QStringLiteral("one\ntwo"),
     QStringLiteral("one\rtwo")},
    {"otherBreaks", QStringLiteral("a\u0085b\u2028c\u2029d\ne"), QStringLiteral("a b c d e"),
     QStringLiteral("a\nb\nc\nd\ne"), QStringLiteral("a\rb\rc\rd\re")},
    {"escapeAndControlsDrop", QStringLiteral("\x1b[31mred\x07\x7f"), QStringLiteral("[31mred"), QStringLiteral("[31mred"),
     QStringLiteral("[31mred")},
    {"c1ControlsDrop", QStringLiteral("a\u0080\u009b\u009fb"), QStringLiteral("ab"), QStringLiteral("ab"),
     QStringLiteral("ab")},
    {"tabsAndPrintablesStay", QStringLiteral("\tgrüße 😀 \"x\" 'y'"), QStringLiteral("\tgrüße 😀 \"x\" 'y'"),
     QStringLiteral("\tgrüße 😀 \"x\" 'y'"), QStringLiteral("\tgrüße 😀 \"x\" 'y'")},
    {"empty", QString(), QString(), QString(), QString()},
    {"onlyDropped", QStringLiteral("\x1b\x01\u0090"), QString(), QString(), QString()},
};

class CleanInput : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanInput, LeavesNoControlButTabAndTheLineBreakAsked)
{
    EXPECT_EQ(TerminalWheel::cleanInput(GetParam().text, TerminalWheel::LineBreaks::asSpaces), GetParam().asSpaces);
    EXPECT_EQ(TerminalWheel::cleanInput(GetParam().text, TerminalWheel::LineBreaks::kept), GetParam().kept);
    EXPECT_EQ(TerminalWheel::cleanInput(GetParam().text, TerminalWheel::LineBreaks::asReturns), GetParam().asReturns);
}

INSTANTIATE_TEST_SUITE_P(Texts, CleanInput, testing::ValuesIn(cleanCases), CaseName{});

TEST(TerminalWheelLines, GathersFractionsAndCapsAnEvent)
{
    TerminalWheel wheel;
    // A trackpad with a 15-point line: 7.5 points is half a line.
    EXPECT_EQ(wheel.take(0.5), 0);
    EXPECT_EQ(wheel.take(0.5), 1);
    EXPECT_EQ(wheel.pending(), 0);
    // Up and down cancel out.
    EXPECT_EQ(wheel.take(0.4), 0);
    EXPECT_EQ(wheel.take(-0.4), 0);
    // Lines past twelve in one event are dropped, not kept for later.
    EXPECT_EQ(wheel.take(-40), -TerminalWheel::mostSteps);
    EXPECT_EQ(wheel.take(0), 0);
}

} // namespace
