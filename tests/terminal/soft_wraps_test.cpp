#include "terminal/terminal_screen.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct CopyCase {
    const char* name;
    std::vector<QByteArray> writes;
    // What copying from the first cell of `from` to the end of `to` gives.
    int from;
    int to;
    QString copied;
};

// On a grid of 4 rows by 10 columns.
const CopyCase copyCases[] = {
    {"aWrappedLineJoins", {"abcdefghijKLM\r\nnext"}, 0, 2, QStringLiteral("abcdefghijKLM\nnext")},
    {"aLineOfTheWholeWidthKeepsItsBreak", {"abcdefghij\r\nnext"}, 0, 1, QStringLiteral("abcdefghij\nnext")},
    {"aWrapBetweenWritesAndColours", {"abcdefghij", "\x1b[31mKLM"}, 0, 1, QStringLiteral("abcdefghijKLM")},
    {"blanksBeforeTheWrapStay", {"abcde     KLM"}, 0, 1, QStringLiteral("abcde     KLM")},
    {"aWideCharacterWrapsEarly", {"abcdefghi\xe4\xb8\xad"}, 0, 1, QStringLiteral("abcdefghi\u4e2d")},
    {"aCursorMovedAtTheMarginBreaks", {"abcdefghij\x1b[2;1HKLM"}, 0, 1, QStringLiteral("abcdefghij\nKLM")},
    {"aWrapAtTheBottomScrolls", {"1\r\n2\r\n3\r\nabcdefghijKLM"}, 2, 3, QStringLiteral("abcdefghijKLM")},
    {"theScrollbackKeepsTheWrap", {"abcdefghijKLM\r\n1\r\n2\r\n3\r\n4"}, -2, -1, QStringLiteral("abcdefghijKLM")},
    {"aClearedScreenForgetsIt", {"abcdefghijKLM", "\x1b[2J\x1b[Hab\r\ncd"}, 0, 1, QStringLiteral("ab\ncd")},
    {"aRowWrittenAnewBreaks", {"abcdefghijKLM", "\x1b[2;1H\x1b[2K\rxyz"}, 0, 1, QStringLiteral("abcdefghij\nxyz")},
    {"aCharacterWrittenOverTheWrappedOneKeepsIt", {"abcdefghijKLM\x1b[2;1HX"}, 0, 1, QStringLiteral("abcdefghijXLM")},
    {"theMainScreenKeepsItUnderTheAlternate", {"abcdefghijKLM", "\x1b[?1049h\x1b[Hfull\x1b[?1049h\x1b[?1049l"}, 0, 1,
     QStringLiteral("abcdefghijKLM")},
};

class SoftWrapsCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(SoftWrapsCopy, CopyJoinsWhatWrappedAndKeepsLineBreaks)
{
    TerminalScreen screen(4, 10);
    for (const QByteArray& bytes : GetParam().writes)
        screen.write(bytes);
    EXPECT_EQ(screen.text({0, GetParam().from}, {screen.columns() - 1, GetParam().to}), GetParam().copied);
}

INSTANTIATE_TEST_SUITE_P(Streams, SoftWrapsCopy, testing::ValuesIn(copyCases), CaseName{});

TEST(SoftWraps, ALineBroughtBackFromTheScrollbackStillJoins)
{
    TerminalScreen screen(2, 10);
    screen.write("abcdefghijKLM\r\n1\r\n2");
    ASSERT_EQ(screen.scrollbackSize(), 2);
    screen.resize(4, 10);
    EXPECT_EQ(screen.text({0, 0}, {9, 1}), QStringLiteral("abcdefghijKLM"));
    EXPECT_EQ(screen.text({0, 1}, {9, 2}), QStringLiteral("KLM\n1"));
}

} // namespace
