#include "terminal/terminal_screen.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalScreenScrollback, KeepsTheNewestLinesUpToItsLimitWithTheirLooks)
{
    TerminalScreen screen(4, 20, 5);
    for (int i = 0; i < 12; ++i)
        screen.write("\x1b[31mline\x1b[0m " + QByteArray::number(i) + " \xe4\xb8\xad e\xcc\x81\r\n");
    EXPECT_EQ(screen.scrollbackSize(), 5);
    EXPECT_EQ(screen.droppedLines(), 4U);
    EXPECT_EQ(screen.lineText(-1), QStringLiteral("line 8 中 e\u0301"));
    EXPECT_EQ(screen.lineText(-5), QStringLiteral("line 4 中 e\u0301"));
    const TerminalCell red = screen.cell(-1, 0);
    EXPECT_EQ(red.style.foregroundIndex, 1);
    EXPECT_EQ(screen.cell(-1, 7).width, 2);
    EXPECT_EQ(screen.cell(-1, 8).width, 0);
    EXPECT_EQ(screen.cell(-1, 10).text, QStringLiteral("e\u0301"));
}

TEST(TerminalScreenScrollback, AGrowingScreenTakesItsLinesBackFromTheScrollback)
{
    TerminalScreen screen(4, 20);
    for (int i = 0; i < 10; ++i)
        screen.write("row " + QByteArray::number(i) + " \xe4\xb8\xad\r\n");
    ASSERT_EQ(screen.scrollbackSize(), 7);
    screen.resize(8, 20);
    EXPECT_EQ(screen.scrollbackSize(), 3);
    EXPECT_EQ(screen.lineText(0), QStringLiteral("row 3 中"));
    EXPECT_EQ(screen.lineText(6), QStringLiteral("row 9 中"));
    EXPECT_EQ(screen.cursor(), QPoint(0, 7));
    EXPECT_EQ(screen.text({2, -1}, {3, 0}), QStringLiteral("w 2 中\nrow"));
}

// A line scrolled off a wider grid comes back cut to the grid's width. Cut
// between a wide character's halves, or begun by the half a wide character
// covers (its character deleted), it made the engine write past the line's
// end (a crash) or never move past that half (a hang); the half comes back
// blank.
TEST(TerminalScreenScrollback, ALineComesBackWithoutHalfAWideCharacter)
{
    struct Case {
        const char* name;
        QByteArray line;
        QString comesBack;
    };
    const Case cases[] = {
        {"WideCharacterAcrossTheNewEnd", "abcde\xe4\xb8\xadz", QStringLiteral("abcde")},
        {"CoveredHalfFirst", "\xe4\xb8\xadxy\r\x1b[P", QStringLiteral(" xy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen(2, 20);
        screen.write(c.line + "\r\n\r\n");
        ASSERT_EQ(screen.scrollbackSize(), 1);
        screen.resize(4, 6);
        EXPECT_EQ(screen.scrollbackSize(), 0);
        EXPECT_EQ(screen.lineText(0), c.comesBack);
        screen.write("\x1b[Hok");
        EXPECT_EQ(screen.lineText(0).first(2), QStringLiteral("ok"));
    }
}

} // namespace
